// The PL/SQL parser's token ranges, the SQL text of embedded statements
// (PL/SQL names made binds, the statement's own columns kept) and
// expressions (PlsqlParser.h).
#include "platform/db/oracle/PlsqlParser.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "platform/core/Text.h"

namespace db::oracle::plsql::parsing {

// Turns ranges of the block's tokens into expressions the interpreter can evaluate and into SQL
// text with PL/SQL names replaced by slot binds. ExpressionEnd finds the end of a range from p_,
// ignoring stop marks inside parentheses; a closing parenthesis it did not see opened also ends
// it. MakeExpr then keeps a lone literal, bind or variable as it is and sends everything else
// through Rewrite into a SELECT from DUAL, checked by the catalog while parsing. For embedded SQL,
// Rewrite first asks StatementColumns which names are columns, since those win over variables of
// the same name.
size_t Parser::ExpressionEnd(std::initializer_list<const char*> words, std::initializer_list<const char*> ops) const {
  int depth = 0;
  for (size_t i = p_; i < t_.size(); ++i) {
    const Token& k = t_[i];
    if (k.kind == Tok::End) return i;
    if (depth == 0) {
      for (const char* o : ops)
        if (k.Is(o)) return i;
      for (const char* w : words)
        if (k.IsWord(w)) return i;
      if (k.Is(";")) return i;
    }
    if (k.Is("(")) ++depth;
    else if (k.Is(")")) {
      if (depth == 0) return i;
      --depth;
    }
  }
  return t_.size() - 1;
}

// Reads the pairing from partner_ instead of scanning; an entry of kNoPartner is a parenthesis
// that is not closed.
size_t Parser::MatchingParen(size_t open) const {
  if (open < partner_.size() && partner_[open] != kNoPartner) return partner_[open];
  throw EOracleError(907, "ORA-00907: missing right parenthesis");
}

// Judges by the tokens alone whether a range is a truth value: a + 1 is not, a > 1 is.
bool Parser::IsCondition(size_t from, size_t to) const {
  // Strips outer parentheses only when the first one closes at the very end, so (a) = (b) stays
  // whole.
  while (to - from >= 2 && t_[from].Is("(") && MatchingParen(from) == to - 1) {
    ++from;
    --to;
  }
  if (to - from == 1) {
    const Token& k = t_[from];
    if (k.IsWord("TRUE") || k.IsWord("FALSE")) return true;
    const VarInfo* v = k.kind == Tok::Ident ? Find(k.text) : nullptr;
    return v && v->kind == VarKind::Boolean;
  }
  if (to - from == 3 && t_[from + 1].Is("%"))  // a cursor's %FOUND, %NOTFOUND, %ISOPEN
    return t_[from + 2].IsWord("FOUND") || t_[from + 2].IsWord("NOTFOUND") || t_[from + 2].IsWord("ISOPEN");
  int depth = 0;
  for (size_t i = from; i < to; ++i) {
    const Token& k = t_[i];
    // CASE and END nest like parentheses: in CASE WHEN a = 1 THEN 2 END the = lies at depth 1 and
    // does not make the whole a condition.
    if (k.Is("(") || k.IsWord("CASE")) ++depth;
    else if (k.Is(")") || k.IsWord("END")) --depth;
    else if (depth == 0) {
      for (const char* op : {"=", "<", ">", "<=", ">=", "<>", "!=", "^=", "~="})
        if (k.Is(op)) return true;
      for (const char* w : {"AND", "OR", "NOT", "IS", "LIKE", "IN", "BETWEEN"})
        if (k.IsWord(w)) return true;
    }
  }
  return false;
}

// NULL fits both kinds of target. Otherwise the kinds must agree, so a boolean variable refuses 1
// and a number variable refuses a > b.
void Parser::CheckAssignable(size_t from, size_t to, bool boolean) const {
  if (to - from == 1 && t_[from].IsWord("NULL")) return;
  if (IsCondition(from, to) != boolean) Pls("PLS-00382: expression is of wrong type");
}

// Gives a record field its slot on first use and the same slot afterwards. When the record's
// columns are known, a name outside them is refused before a slot is made; when they are not, each
// name is accepted.
int Parser::FieldSlot(const VarInfo& rec, const std::string& field) {
  auto it = rec.fields->find(field);
  if (it != rec.fields->end()) return it->second;
  if (!rec.columns.empty()) {
    bool known = false;
    for (const auto& c : rec.columns) known = known || strcasecmp(c.c_str(), field.c_str()) == 0;
    if (!known) Pls("PLS-00302: component '" + field + "' must be declared");
  }
  int slot = NewSlot(field, {}, false);
  (*rec.fields)[field] = slot;
  return slot;
}

// Gets the column names from the translation, without running the query. Another kind of statement
// is refused, with its first word in the message.
std::vector<std::string> Parser::QueryColumns(const std::string& sql) {
  Translation tr = catalog_.CheckStatement(sql);
  if (tr.kind != StatementKind::Query) Pls("PLS-00103: Encountered the symbol \"" + sql.substr(0, sql.find(' ')) + "\"");
  std::vector<std::string> out;
  for (const auto& c : tr.columns) out.push_back(c.name);
  return out;
}

// Pools the columns of the tables named anywhere in the range, subqueries included, without regard
// to which level a name is used on. Tables the catalog does not find add nothing.
std::set<std::string> Parser::StatementColumns(size_t from, size_t to) {
  std::set<std::string> cols;
  // One flag per parenthesis level tells whether a comma separates tables. In SELECT f(a, b) FROM
  // t, u only the second comma does.
  std::vector<bool> inFrom(1, false);
  for (size_t i = from; i < to; ++i) {
    const Token& k = t_[i];
    if (k.Is("(")) { inFrom.push_back(false); continue; }
    // The bottom entry stays even with a surplus parenthesis, because inFrom.back() needs one.
    if (k.Is(")")) { if (inFrom.size() > 1) inFrom.pop_back(); continue; }
    bool tablePos = false;
    if (i > from) {
      const Token& prev = t_[i - 1];
      tablePos = prev.IsWord("FROM") || prev.IsWord("JOIN") || prev.IsWord("UPDATE") || prev.IsWord("INTO") ||
                 (prev.Is(",") && inFrom.back()) || (prev.IsWord("DELETE") && !k.IsWord("FROM"));
    } else {
      tablePos = false;
    }
    if (k.kind == Tok::Ident) {
      if (k.text == "FROM" || k.text == "JOIN") inFrom.back() = true;
      else if (k.text == "WHERE" || k.text == "GROUP" || k.text == "ORDER" || k.text == "SET" ||
               k.text == "VALUES" || k.text == "HAVING" || k.text == "ON" || k.text == "CONNECT")
        inFrom.back() = false;
    }
    if (!tablePos || (k.kind != Tok::Ident && k.kind != Tok::QuotedIdent)) continue;
    std::string name = k.text;
    size_t j = i + 1;
    if (t_[j].Is(".") && (t_[j + 1].kind == Tok::Ident || t_[j + 1].kind == Tok::QuotedIdent)) {
      name += "." + t_[j + 1].text;
      j += 2;
    }
    std::string link;
    if (t_[j].Is("@") && t_[j + 1].kind == Tok::Ident) link = "@" + t_[j + 1].text;
    const TableDef* t = nullptr;
    if (name.find('.') == std::string::npos) {
      if (name == "DUAL") continue;
      t = catalog_.FindTable(catalog_.DefaultSchema() + "." + name + link);
    } else {
      t = catalog_.FindTable(name + link);
    }
    if (t)
      for (const auto& c : t->columns) cols.insert(core::UpperCase(c.name));
  }
  return cols;
}

std::string Parser::Rewrite(size_t from, size_t to, bool sqlMode) {
  std::set<std::string> columns;
  if (sqlMode) columns = StatementColumns(from, to);
  // An INSERT's VALUES list sees no columns: its names are variables.
  size_t valuesEnd = 0;
  std::string out;
  for (size_t i = from; i < to; ++i) {
    const Token& k = t_[i];
    // In INSERT INTO t (id) VALUES (id) the first id stays a column and the second becomes the
    // variable.
    if (sqlMode && k.IsWord("VALUES") && t_[i + 1].Is("(")) valuesEnd = MatchingParen(i + 1);
    if (valuesEnd && i > valuesEnd) valuesEnd = 0;
    if (i > from && k.spaceBefore) out += ' ';
    // A name after a dot belongs to what stands before it, so it is not looked up as a variable.
    bool afterDot = i > from && t_[i - 1].Is(".");
    if (k.kind == Tok::Ident && !afterDot) {
      if (k.text == "SQL" && t_[i + 1].Is("%") && t_[i + 2].kind == Tok::Ident) {
        const std::string& a = t_[i + 2].text;
        int slot = a == "ROWCOUNT" ? kRowCount : a == "FOUND" ? kFound : a == "NOTFOUND" ? kNotFound : -1;
        if (slot < 0) Unsupported("SQL%" + a);
        out += SlotBind(slot);
        i += 2;
        continue;
      }
      const VarInfo* v = Find(k.text);
      if (v) {
        switch (v->kind) {
          case VarKind::Record:
            if (!t_[i + 1].Is(".") || t_[i + 2].kind == Tok::End) Unsupported("record " + k.text + " used as a whole");
            out += SlotBind(FieldSlot(*v, t_[i + 2].text));
            i += 2;
            continue;
          case VarKind::Scalar:
          case VarKind::Boolean:
            // Leaving the switch copies the name unchanged: it is a column here, or qualifies the
            // name after the dot.
            if (sqlMode && ((!valuesEnd && columns.count(k.text)) || t_[i + 1].Is("."))) break;
            if (t_[i + 1].Is("%")) Unsupported(k.text + "%" + t_[i + 2].text);
            out += SlotBind(v->slot);
            continue;
          case VarKind::Cursor:
            if (t_[i + 1].Is("%") && t_[i + 2].kind == Tok::Ident) {
              const std::string& a = t_[i + 2].text;
              // The four attribute slots lie in a row from attrSlot; the interpreter's
              // SetCursorAttrs fills them in this same order.
              int idx = a == "FOUND" ? 0 : a == "NOTFOUND" ? 1 : a == "ROWCOUNT" ? 2 : a == "ISOPEN" ? 3 : -1;
              if (idx < 0) Unsupported("cursor attribute %" + a);
              out += SlotBind(program_->cursors[static_cast<size_t>(v->cursorId)].attrSlot + idx);
              i += 2;
              continue;
            }
            Pls("PLS-00321: expression '" + k.text + "' is inappropriate as the left hand side of an assignment statement");
          case VarKind::Exception:
            Pls("PLS-00320: the declaration of the type of this expression is incomplete or malformed");
        }
      } else if ((k.text == "SQLCODE" || k.text == "SQLERRM") && !t_[i + 1].Is("(") &&
                 !(sqlMode && columns.count(k.text))) {
        if (sqlMode) Pls("PLS-00231: function '" + k.text + "' may not be used in SQL");
        out += SlotBind(k.text == "SQLCODE" ? kSqlCode : kSqlErrm);
        continue;
      } else if (!sqlMode && (k.text == "TRUE" || k.text == "FALSE")) {
        out += k.text == "TRUE" ? "1" : "0";
        continue;
      }
    }
    // The raw text keeps quotes and doubled quotes, so the result can be tokenized again.
    out += k.raw;
  }
  return out;
}

Expr Parser::MakeExpr(size_t from, size_t to, Want want) {
  if (from >= to) Encountered();
  Expr e;
  if (to - from == 1 || (to - from == 3 && t_[from + 1].Is(".")) || (to - from == 3 && t_[from + 1].Is("%"))) {
    const Token& k = t_[from];
    if (to - from == 1) {
      if (k.kind == Tok::Number && want == Want::Value) {
        e.value = std::strtod(k.text.c_str(), nullptr);
        double v = e.value.AsFloat();
        // Whole numbers below 2e9 fit an int: 1E3 becomes 1000, while 2500000000 stays a double.
        if (v == std::floor(v) && std::fabs(v) < 2e9) e.value = static_cast<int>(v);
        return e;
      }
      if (k.kind == Tok::String && want == Want::Value) {
        // An empty string literal is NULL, as in Oracle.
        e.value = k.text.empty() ? core::Variant::Null() : core::Variant(k.text);
        return e;
      }
      if (k.IsWord("NULL")) return e;
      if (want != Want::Value && (k.IsWord("TRUE") || k.IsWord("FALSE"))) {
        e.value = k.IsWord("TRUE");
        return e;
      }
      if (k.kind == Tok::Bind && want == Want::Value) {
        e.kind = Expr::UserBind;
        e.bind = core::UpperCase(k.text);
        return e;
      }
    }
    if (k.kind == Tok::Ident) {
      // Rewrite resolves the name, and the result counts as a plain variable only if it is a
      // single slot bind. The prefix is five characters long, so :"PL$12" gives slot 12. A second
      // Rewrite below is harmless, as FieldSlot finds the slot already made.
      std::string one = Rewrite(from, to, false);
      if (one.rfind(":\"PL$", 0) == 0 && one.back() == '"' && one.find(' ') == std::string::npos) {
        int slot = std::atoi(one.c_str() + 5);
        bool boolean = program_->slots[static_cast<size_t>(slot)].boolean;
        // A slot is read directly only when its kind suits what is wanted; otherwise the
        // expression goes the SQL way.
        if ((want == Want::Value && !boolean) || (want != Want::Value && boolean)) {
          e.kind = Expr::Slot;
          e.slot = slot;
          return e;
        }
      }
    }
  }
  std::string text = Rewrite(from, to, false);
  e.kind = Expr::Sql;
  // A plain condition turns unknown into 0. The last form keeps it: with x NULL, neither x > 1 nor
  // its negation holds, no branch applies and the result is NULL.
  if (want == Want::Value) e.sql = "SELECT " + text + " FROM DUAL";
  else if (want == Want::Condition) e.sql = "SELECT CASE WHEN " + text + " THEN 1 ELSE 0 END FROM DUAL";
  else e.sql = "SELECT CASE WHEN " + text + " THEN 1 WHEN NOT (" + text + ") THEN 0 END FROM DUAL";
  // Called for its errors alone, so that a bad expression fails before the block runs.
  catalog_.CheckStatement(e.sql);
  return e;
}

}  // namespace db::oracle::plsql::parsing
