// This file holds the translation of Oracle expressions: OR, AND and NOT,
// comparisons (LIKE, BETWEEN, IN lists and IN subqueries), || and date
// arithmetic, literals, binds, CASE, scalar subqueries, pseudo columns
// (SYSDATE, USER, ROWNUM, ROWID), sequences and column references (with the
// "(+)" marks of an outer join). Function calls: TranslateBuiltins.cpp.
#include "platform/db/oracle/TranslatorParser.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/Text.h"
#include "platform/db/oracle/DateMath.h"

namespace db::oracle::translator {

// Each level calls the next tighter one: OrExpr, AndExpr, NotExpr, Comparison, Additive,
// Multiplicative, Unary, Primary. The SQL gets no parentheses here because SQLite ranks OR, AND
// and NOT in the same order.
Expr Parser::OrExpr(const Scope& s) {
  Expr e = AndExpr(s);
  while (AcceptWord("OR")) {
    Expr r = AndExpr(s);
    e.sql = e.sql + " OR " + r.sql;
    // A condition has no column type of its own. A lone operand never enters the loop, so a plain
    // column passes through with its type and name.
    e.type = {};
    e.column.clear();
  }
  return e;
}

Expr Parser::AndExpr(const Scope& s) {
  Expr e = NotExpr(s);
  while (AcceptWord("AND")) {
    Expr r = NotExpr(s);
    e.sql = e.sql + " AND " + r.sql;
    e.type = {};
    e.column.clear();
  }
  return e;
}

Expr Parser::NotExpr(const Scope& s) {
  if (AcceptWord("NOT")) {
    // NOT recurses into itself, as in NOT NOT x, so the level object lives as long as the nested
    // call.
    Nesting level(*this);
    Expr e = NotExpr(s);
    e.sql = "NOT " + e.sql;
    e.type = {};
    e.column.clear();
    return e;
  }
  return Comparison(s);
}

// None and Unknown are different answers. None is a NULL, which the conversions leave alone;
// Unknown is a value whose type can't be told here, so it is usually converted or compared when
// the statement runs.
Fam Parser::FamilyOf(const Expr& e) {
  if (e.isNull) return Fam::None;
  switch (e.type.kind) {
    case SqlKind::Number:
    case SqlKind::Integer: return Fam::Number;
    case SqlKind::Text:
    case SqlKind::Clob: return Fam::Text;
    case SqlKind::Date: return Fam::Date;
    case SqlKind::Blob: return Fam::Lob;
    case SqlKind::Unknown: break;
  }
  return Fam::Unknown;
}

namespace {

const char* TypeName(Fam f) {
  switch (f) {
    case Fam::Number: return "NUMBER";
    case Fam::Text: return "CHAR";
    case Fam::Date: return "DATE";
    case Fam::Lob: return "BLOB";
    default: return "-";
  }
}

// Type conflicts are raised only between families that pass this test, so a NULL or an untyped
// value never causes ORA-00932 through it.
bool Known(Fam f) { return f == Fam::Number || f == Fam::Text || f == Fam::Date || f == Fam::Lob; }

}  // namespace

// Callers such as AsNumber go straight on to build SQL after this call, so it relies on Fail not
// returning.
void Parser::Inconsistent(Fam expected, Fam got) {
  Fail(932, std::string("ORA-00932: inconsistent datatypes: expected ") + TypeName(expected) + " got " +
                TypeName(got));
}

// Numbers and NULLs go in unchanged, a date is refused, and the rest is converted when the
// statement runs: the literal '12' becomes ora_num('12').
std::string Parser::AsNumber(const Expr& e) {
  Fam f = FamilyOf(e);
  if (f == Fam::Number || f == Fam::None) return e.sql;
  if (f == Fam::Date) Inconsistent(Fam::Number, Fam::Date);
  return "ora_num(" + e.sql + ")";
}

std::string Parser::AsText(const Expr& e) {
  Fam f = FamilyOf(e);
  // A BLOB passes through unconverted, as does a NULL. Numbers and values of unknown type reach
  // ora_text_in below.
  if (f == Fam::Text || f == Fam::None || f == Fam::Lob) return e.sql;
  if (f == Fam::Date) return "ora_date_text(" + e.sql + ")";
  return "ora_text_in(" + e.sql + ")";
}

std::string Parser::AsDate(const Expr& e) {
  Fam f = FamilyOf(e);
  if (f == Fam::Date || f == Fam::None) return e.sql;
  // A number bound where a date is wanted is a TDateTime (days since
  // 1899-12-30), the client's own form of a date.
  if (f == Fam::Number && !e.isBind) Inconsistent(Fam::Date, Fam::Number);
  return "ora_date_in(" + e.sql + ")";
}

// Any family other than these three leaves the SQL as it is.
std::string Parser::ConvertTo(const Expr& e, Fam to) {
  switch (to) {
    case Fam::Number: return AsNumber(e);
    case Fam::Text: return AsText(e);
    case Fam::Date: return AsDate(e);
    default: return e.sql;
  }
}

// The family that values which must agree (CASE results, COALESCE) share:
// the first known one; ORA-00932 when a later known one differs.
Fam Parser::CommonFamily(const std::vector<const Expr*>& values) {
  Fam common = Fam::None;
  for (const Expr* v : values) {
    Fam f = FamilyOf(*v);
    // NULLs and untyped values have no say: for NULL, 1 and 'a' the common family is Number from
    // the 1, and the 'a' then raises ORA-00932. With no known value the answer is None.
    if (!Known(f)) continue;
    if (common == Fam::None) common = f;
    else if (f != common) Inconsistent(common, f);
  }
  return common;
}

// The two sides of a comparison with Oracle's implicit conversions; when
// only the values can tell (a text against a value of unknown type), the
// comparison is ora_cmp's.
Parser::Sides Parser::CompareSides(const Expr& l, const Expr& r) {
  Fam a = FamilyOf(l), b = FamilyOf(r);
  // A comparison with NULL needs no conversion, and a BLOB has none here, so both sides stand as
  // written.
  if (a == Fam::None || b == Fam::None || a == Fam::Lob || b == Fam::Lob) return {l.sql, r.sql, false};
  if (a == Fam::Text && b == Fam::Text) return TextSides(l, r);
  if (a == b && a != Fam::Unknown) return {l.sql, r.sql, false};
  // A number bound against a date is let through, because AsDate reads it as a date. Any other
  // number against a date is refused.
  if ((a == Fam::Date && b == Fam::Number && !r.isBind) || (a == Fam::Number && b == Fam::Date && !l.isBind))
    Inconsistent(a, b);
  if (a == Fam::Date || b == Fam::Date) return {AsDate(l), AsDate(r), false};
  // What is left is a number against a text, or a value of unknown type against anything but a
  // date, NULL or BLOB. The flag makes CompareSql use ora_cmp.
  return {l.sql, r.sql, true};
}

// Two texts: blank-padded comparison when both are CHAR values (CHAR
// columns, literals), nonpadded when either is a VARCHAR2 (a column, a
// bind), as Oracle compares them. A CHAR(n) column holds its values padded
// to n, so a literal padded to n compares with it as it stands.
Parser::Sides Parser::TextSides(const Expr& l, const Expr& r) {
  auto charLike = [](const Expr& e) { return e.isText || (e.type.fixed && e.type.kind == SqlKind::Text); };
  if (!charLike(l) || !charLike(r)) return {l.sql, r.sql, false};
  // For a text of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the result
  // is empty.
  auto trimmed = [](const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1); };
  // Blank-padded comparison ignores trailing blanks, so 'a ' and 'a' both become 'a' and compare
  // equal.
  if (l.isText && r.isText) return {SqlString(trimmed(l.text)), SqlString(trimmed(r.text)), false};
  // For a CHAR(5) column, 'AB ' is trimmed to 'AB' and padded with three blanks. A literal still
  // longer than the column after trimming returns an empty string, which tells the caller to use
  // rtrim instead.
  auto padded = [&](const Expr& column, const Expr& literal) -> std::string {
    std::string t = trimmed(literal.text);
    size_t n = static_cast<size_t>(column.type.size);
    if (core::Length(t) > n) return "";
    return SqlString(t + std::string(n - core::Length(t), ' '));
  };
  if (r.isText) {
    std::string p = padded(l, r);
    // The column is left bare, without a function around it, so SQLite can still use an index on
    // it.
    if (!p.empty()) return {l.sql, p, false};
  } else if (l.isText) {
    std::string p = padded(r, l);
    if (!p.empty()) return {p, r.sql, false};
  }
  // Two CHAR columns may have different sizes, and a literal may be longer than its column, so
  // here both sides lose their trailing blanks.
  return {"rtrim(" + l.sql + ", ' ')", "rtrim(" + r.sql + ", ' ')", false};
}

// A bind compared as it stands with a NUMBER column.
void Parser::NoteSeek(const Expr& column, const Expr& value) {
  if (column.column.empty() || !IsNumeric(column.type.kind) || !value.isBind || value.sql.size() < 2) return;
  // A bind of unknown type is not noted. One marked NULL is, since its family is None.
  if (FamilyOf(value) != Fam::Number && FamilyOf(value) != Fam::None) return;
  // The bind's SQL is one character followed by its number, so the number starts at the second
  // character. A bind compared several times is listed once.
  int k = std::atoi(value.sql.c_str() + 1);
  if (std::find(seekBinds_.begin(), seekBinds_.end(), k) == seekBinds_.end()) seekBinds_.push_back(k);
}

// ora_cmp's result is set against 0 with the same operator, so a <= b becomes ora_cmp(a, b) <= 0.
std::string Parser::CompareSql(const Expr& l, const std::string& op, const Expr& r) {
  Sides s = CompareSides(l, r);
  if (s.runtime) return "ora_cmp(" + s.left + ", " + s.right + ") " + op + " 0";
  return s.left + " " + op + " " + s.right;
}

// One operator is read per call, and its result is returned without a type. When no operator
// follows, the left operand comes back untouched, so this level also serves plain values.
Expr Parser::Comparison(const Scope& s) {
  Expr l = Additive(s);
  Expr out;
  static const char* kCmp[] = {"=", "<>", "!=", "^=", "<", ">", "<=", ">="};
  for (const char* op : kCmp) {
    if (AtOp(op)) {
      ++p_;
      std::string sop = (std::strcmp(op, "!=") == 0 || std::strcmp(op, "^=") == 0) ? "<>" : op;
      if (AtWord("ANY") || AtWord("SOME") || AtWord("ALL")) Unsupported(Cur().text + " comparison");
      Expr r = Additive(s);
      out.sql = CompareSql(l, sop, r);
      // The column may stand on either side, so both orders are tried; NoteSeek ignores the one
      // that doesn't fit.
      NoteSeek(l, r);
      NoteSeek(r, l);
      return out;
    }
  }
  if (AcceptWord("IS")) {
    bool neg = AcceptWord("NOT");
    ExpectWord("NULL");
    out.sql = l.sql + (neg ? " IS NOT NULL" : " IS NULL");
    return out;
  }
  bool neg = false;
  // NOT is consumed only when one of these words follows, so a NOT that belongs to something else
  // stays for the caller.
  if (AtWord("NOT") && (Peek().IsWord("LIKE") || Peek().IsWord("IN") || Peek().IsWord("BETWEEN"))) {
    ++p_;
    neg = true;
  }
  if (AtWord("LIKEC") || AtWord("LIKE2") || AtWord("LIKE4")) Unsupported(Cur().text);
  if (AcceptWord("LIKE")) {
    Expr r = Additive(s);
    // LIKE works on texts, so both sides are converted, and the escape character too: a date
    // column is matched through ora_date_text.
    out.sql = AsText(l) + (neg ? " NOT LIKE " : " LIKE ") + AsText(r);
    if (AcceptWord("ESCAPE")) out.sql += " ESCAPE " + AsText(Additive(s));
    return out;
  }
  if (AcceptWord("BETWEEN")) {
    Expr a = Additive(s);
    ExpectWord("AND");
    Expr b = Additive(s);
    Sides low = CompareSides(l, a), high = CompareSides(l, b);
    // BETWEEN has a single left side, so both bounds must ask the same form of it. A CHAR(5)
    // column between 'A' and 'ABCDEF' fails this: the first bound leaves the column bare, the
    // second wants rtrim around it.
    if (!low.runtime && !high.runtime && low.left == high.left) {
      out.sql = low.left + (neg ? " NOT BETWEEN " : " BETWEEN ") + low.right + " AND " + high.right;
    } else {
      // The parentheses make NOT cover both comparisons; without them it would apply to the first
      // alone.
      out.sql = std::string(neg ? "NOT " : "") + "(" + CompareSql(l, ">=", a) + " AND " + CompareSql(l, "<=", b) + ")";
    }
    return out;
  }
  if (AcceptWord("IN")) {
    ExpectOp("(");
    if (AtWord("SELECT") || AtWord("WITH")) {
      auto q = Query(&s);
      ExpectOp(")");
      Expr c;
      // With more than one column the type stays unknown, so no conversion is attempted and the
      // subquery goes in as translated.
      if (q.columns.size() == 1) c.type = q.columns[0].type;
      Fam a = FamilyOf(l), b = FamilyOf(c);
      std::string left = l.sql, list = q.sql;
      if (Known(a) && Known(b) && a != b) {
        if ((a == Fam::Date && b == Fam::Number) || (a == Fam::Number && b == Fam::Date)) Inconsistent(a, b);
        // Between a text and a number, the text side becomes a number; between a text and a date,
        // it becomes a date. Only the side that differs gets a conversion.
        Fam to = a == Fam::Number || b == Fam::Number ? Fam::Number : Fam::Date;
        left = ConvertTo(l, to);
        // The subquery's one column, converted: read it through a derived table.
        if (b != to) {
          c.sql = QuoteIdent("$IN") + "." + QuoteIdent(q.columns[0].name);
          list = "SELECT " + ConvertTo(c, to) + " FROM (" + q.sql + ") AS " + QuoteIdent("$IN");
        }
      }
      out.sql = left + (neg ? " NOT IN (" : " IN (") + list + ")";
      return out;
    }
    std::vector<Expr> items;
    for (;;) {
      items.push_back(Expression(s));
      if (!AcceptOp(",")) break;
    }
    ExpectOp(")");
    // One conversion for the whole list when every item asks the same of l;
    // otherwise the comparisons one by one.
    std::string list, left, any;
    // Both forms are built in one pass and one is used. A CHAR(5) column IN ('A', 'ABCDEF') needs
    // two forms of the left side, so it becomes (col = ... OR rtrim(col, ' ') = ...).
    bool same = true;
    for (size_t i = 0; i < items.size(); ++i) {
      Sides c = CompareSides(l, items[i]);
      if (c.runtime || (i > 0 && c.left != left)) same = false;
      if (i == 0) left = c.left;
      list += (i ? ", " : "") + c.right;
      any += (i ? " OR " : "") + CompareSql(l, "=", items[i]);
    }
    if (same) out.sql = left + (neg ? " NOT IN (" : " IN (") + list + ")";
    else out.sql = std::string(neg ? "NOT " : "") + "(" + any + ")";
    return out;
  }
  if (neg) Fail(920, "ORA-00920: invalid relational operator");
  return l;
}

// Only dates are converted here; numbers and other values go to ora_concat as they are.
std::string Parser::ConcatPart(const Expr& e) {
  if (e.type.kind == SqlKind::Date) return "ora_date_text(" + e.sql + ")";
  return e.sql;
}

// || ranks with + and - and groups from the left. Operands of a run of || wait in concat and
// become one call when the run ends, while + and - are written out at once into e.
Expr Parser::Additive(const Scope& s) {
  Expr e = Multiplicative(s);
  std::vector<std::string> concat;
  auto flush = [&]() {
    if (concat.empty()) return;
    // SQLite takes at most 127 arguments a call: a long chain is joined in
    // groups, and the groups joined again (NULL || NULL stays NULL).
    constexpr size_t kGroup = 100;
    // With 250 parts the first pass makes three calls, of 100, 100 and 50 parts, and the second
    // joins those three into one.
    while (concat.size() > 1) {
      std::vector<std::string> joined;
      for (size_t g = 0; g < concat.size(); g += kGroup) {
        std::string sql = "ora_concat(";
        for (size_t i = g; i < std::min(concat.size(), g + kGroup); ++i) sql += (i > g ? ", " : "") + concat[i];
        joined.push_back(sql + ")");
      }
      concat = std::move(joined);
      if (concat.size() == 1) break;
    }
    // A fresh Expr drops the first operand's marks, so the joined text is no longer taken for a
    // bind, a literal or a column.
    e = Expr();
    e.sql = concat[0];
    e.type = Kind(SqlKind::Text);
    concat.clear();
  };
  for (;;) {
    if (AcceptOp("||")) {
      // The left operand opens the chain once. After a flush concat is empty, so in a || b + 1 ||
      // c the second || starts a new chain from the sum.
      if (concat.empty()) concat.push_back(ConcatPart(e));
      concat.push_back(ConcatPart(Multiplicative(s)));
      continue;
    }
    if (AtOp("+") || AtOp("-")) {
      // The pending chain must become e before the operator is applied, or the sum would use only
      // the chain's first operand.
      flush();
      std::string op = Cur().text;
      ++p_;
      Expr r = Multiplicative(s);
      // Date arithmetic: date +/- number is a date, date - date a number of
      // days; date + date and number - date are refused. Texts and values
      // of unknown type are numbers here.
      Fam a = FamilyOf(e), b = FamilyOf(r);
      Expr n;
      if (a == Fam::Date && b == Fam::Date) {
        if (op == "+") Fail(975, "ORA-00975: date + date not allowed");
        n.sql = "(" + e.sql + " - " + r.sql + ")";
        n.type = Kind(SqlKind::Number);
      } else if (a == Fam::Date) {
        n.sql = "(" + e.sql + " " + op + " " + AsNumber(r) + ")";
        n.type = Kind(SqlKind::Date);
      } else if (b == Fam::Date) {
        // A number or text minus a date is refused. A value of unknown type may turn out to be a
        // date, so it goes in unconverted and the result counts as a number of days.
        if (op == "-" && a != Fam::Unknown && a != Fam::None) Inconsistent(Fam::Number, Fam::Date);
        n.sql = "(" + (a == Fam::Unknown ? e.sql : AsNumber(e)) + " " + op + " " + r.sql + ")";
        n.type = Kind(op == "+" ? SqlKind::Date : SqlKind::Number);
      } else {
        // Every sum carries its own parentheses, so it keeps its grouping wherever the text is
        // placed, as in a - (b - c).
        n.sql = "(" + AsNumber(e) + " " + op + " " + AsNumber(r) + ")";
        n.type = Kind(SqlKind::Number);
      }
      e = n;
      continue;
    }
    break;
  }
  flush();
  return e;
}

Expr Parser::Multiplicative(const Scope& s) {
  Expr e = Unary(s);
  for (;;) {
    if (AtOp("*") || AtOp("/")) {
      std::string op = Cur().text;
      ++p_;
      Expr r = Unary(s);
      Expr n;
      std::string a = AsNumber(e), b = AsNumber(r);
      // SQLite's own / divides whole numbers without a fraction, giving 0 for 1 / 2 where Oracle
      // gives 0.5, so division goes through ora_div.
      n.sql = op == "*" ? "(" + a + " * " + b + ")" : "ora_div(" + a + ", " + b + ")";
      n.type = Kind(SqlKind::Number);
      e = n;
      continue;
    }
    break;
  }
  return e;
}

Expr Parser::Unary(const Scope& s) {
  if (AcceptOp("-")) {
    Nesting level(*this);
    Expr e = Unary(s);
    Expr n;
    // The parentheses keep two minus signs apart: - -1 becomes (-(-1)), whereas --1 would start an
    // SQL comment.
    n.sql = "(-" + AsNumber(e) + ")";
    n.type = IsNumeric(e.type.kind) ? e.type : Kind(SqlKind::Number);
    return n;
  }
  // A leading plus adds nothing to the SQL and forces no conversion, so +x keeps the type and
  // column of x.
  if (AcceptOp("+")) {
    Nesting level(*this);
    return Unary(s);
  }
  return Primary(s);
}

// Joins the tokens from the first index up to, but not including, the second, with nothing between
// them. Strings, quoted names and binds keep their raw spelling.
std::string Parser::Label(size_t from, size_t to) const {
  std::string out;
  for (size_t i = from; i < to; ++i) {
    const Token& k = t_[i];
    if (k.kind == Tok::String || k.kind == Tok::QuotedIdent) out += k.raw;
    else if (k.kind == Tok::Bind) out += k.raw;
    else out += k.text;
  }
  return out;
}

Expr Parser::Primary(const Scope& s) {
  // The code below still reads k after moving p_, so k must go on referring to the token the
  // switch began with.
  const Token& k = Cur();
  Expr e;
  switch (k.kind) {
    case Tok::Number: {
      ++p_;
      e.sql = k.text;
      e.type = Kind(SqlKind::Number);
      return e;
    }
    case Tok::String: {
      ++p_;
      // Oracle treats an empty string as NULL, so it takes the NULL path and never counts as a
      // text literal.
      if (k.text.empty()) {
        e.sql = "NULL";
        e.isNull = true;
      } else {
        e.sql = SqlString(k.text);
        // The unquoted text is kept beside the SQL because TextSides pads or trims it and
        // LiteralFits measures it.
        e.isText = true;
        e.text = k.text;
        e.type = Kind(SqlKind::Text);
      }
      return e;
    }
    case Tok::Bind: {
      ++p_;
      e.sql = BindRef(k.text);
      e.isBind = true;
      // Without bindTypes_ a bind stays Unknown but isn't marked NULL, so comparing it with a
      // number or a text goes through ora_cmp.
      if (bindTypes_) {
        // Typed by its value; a bind without one holds NULL.
        std::string name = binds_[static_cast<size_t>(std::atoi(e.sql.c_str() + 1)) - 1];
        // The loop doesn't stop at a match, so if a name is listed twice the last entry decides.
        for (const auto& t : *bindTypes_)
          if (t.name == name) {
            e.type = Kind(t.kind);
            e.whole = t.whole && IsNumeric(t.kind);
          }
        if (e.type.kind == SqlKind::Unknown) e.isNull = true;
      }
      return e;
    }
    case Tok::Op: {
      if (k.Is("(")) {
        ++p_;
        if (AtWord("SELECT") || AtWord("WITH")) {
          auto q = Query(&s);
          ExpectOp(")");
          e.sql = "(" + q.sql + ")";
          // A scalar subquery takes the type of its one column, so conversions around it work as
          // they do for a plain column.
          if (q.columns.size() == 1) e.type = q.columns[0].type;
          return e;
        }
        Expr inner = Expression(s);
        // A comma makes this a list of values such as (a, b), which has no single type, so the
        // result is left untyped.
        if (AtOp(",")) {
          std::string list = inner.sql;
          while (AcceptOp(",")) list += ", " + Expression(s).sql;
          ExpectOp(")");
          e.sql = "(" + list + ")";
          return e;
        }
        ExpectOp(")");
        inner.sql = "(" + inner.sql + ")";
        // A parenthesised column keeps its type but no longer counts as a plain column reference,
        // so NoteSeek passes it over.
        inner.column.clear();
        return inner;
      }
      if (k.Is("*")) Fail(936, "ORA-00936: missing expression");
      Fail(936, "ORA-00936: missing expression");
    }
    case Tok::End:
      Fail(936, "ORA-00936: missing expression");
    case Tok::Ident:
    case Tok::QuotedIdent:
      break;
  }
  // Only unquoted words are tested below. A quoted "FROM" or "CASE" goes straight to NameOrCall as
  // a name.
  if (k.kind == Tok::Ident) {
    if (k.text == "NULL") { ++p_; e.sql = "NULL"; e.isNull = true; return e; }
    if (k.text == "CASE") return Case(s);
    if (k.text == "EXISTS" && Peek().Is("(")) {
      p_ += 2;
      auto q = Query(&s);
      ExpectOp(")");
      e.sql = "EXISTS (" + q.sql + ")";
      return e;
    }
    if ((k.text == "DATE" || k.text == "TIMESTAMP") && Peek().kind == Tok::String) {
      std::string text = Peek().text;
      p_ += 2;
      double v = 0;
      if (!ParseIsoDate(text, v)) Fail(1861, "ORA-01861: literal does not match format string");
      if (k.text == "TIMESTAMP" && text.find('.') != std::string::npos) Unsupported("fractional seconds");
      // A DATE literal holds no time of day, so DATE '2024-01-31 10:00' is refused while the same
      // text after TIMESTAMP is not refused here.
      if (k.text == "DATE" && text.find(':') != std::string::npos)
        Fail(1861, "ORA-01861: literal does not match format string");
      char buf[64];
      // Seventeen significant digits are enough to read back exactly the same double, so the time
      // of day isn't altered.
      std::snprintf(buf, sizeof buf, "%.17g", v);
      e.sql = buf;
      e.type = Kind(SqlKind::Date);
      return e;
    }
    if (k.text == "INTERVAL" && Peek().kind == Tok::String) Unsupported("INTERVAL literal");
    // DEFAULT is refused only where it stands as a whole value; followed by anything else it is
    // read as a name.
    if (k.text == "DEFAULT" && (Peek().Is(",") || Peek().Is(")") || Peek().IsWord("WHERE") || Peek().kind == Tok::End))
      Unsupported("DEFAULT as a value");
    if (k.text == "PRIOR" || k.text == "CONNECT_BY_ROOT") Unsupported(k.text + " (hierarchical query)");
    // Without this list a missing operand would be read as a column name: in SELECT a, FROM t the
    // word FROM would become a column instead of raising ORA-00936.
    static const char* kNotAnOperand[] = {"FROM", "WHERE", "SELECT", "GROUP", "ORDER", "HAVING", "UNION",
                                          "MINUS", "INTERSECT", "AND", "OR", "THEN", "ELSE", "END", "WHEN",
                                          "INTO", "VALUES", "SET", "BY", "AS", "IS", "IN", "LIKE", "BETWEEN"};
    for (const char* w : kNotAnOperand)
      if (k.text == w) Fail(936, "ORA-00936: missing expression");
  }
  return NameOrCall(s);
}

Expr Parser::Case(const Scope& s) {
  ++p_;  // CASE
  Expr e;
  std::string sql = "CASE";
  // Without WHEN straight after CASE there is a subject, and each WHEN then holds a search value
  // rather than a condition.
  bool simple = !AtWord("WHEN");
  Expr subject;
  if (simple) {
    subject = Expression(s);
    sql += " " + subject.sql;
  }
  // Oracle wants one type family for the subject and its search values, and
  // one for all the results.
  std::vector<Expr> results;
  bool any = false;
  while (AcceptWord("WHEN")) {
    any = true;
    Expr w = Expression(s);
    if (simple) {
      Fam a = FamilyOf(subject), b = FamilyOf(w);
      // Mixed families are refused, not converted, because the subject is written once and
      // compared with every search value as it stands.
      if (Known(a) && Known(b) && a != b) Inconsistent(a, b);
    }
    ExpectWord("THEN");
    results.push_back(Expression(s));
    sql += " WHEN " + w.sql + " THEN " + results.back().sql;
  }
  if (!any) Fail(905, "ORA-00905: missing keyword");
  if (AcceptWord("ELSE")) {
    results.push_back(Expression(s));
    sql += " ELSE " + results.back().sql;
  }
  ExpectWord("END");
  // The pointers are taken only after the last result is added, since a growing vector moves its
  // elements. CommonFamily is called for its check alone.
  std::vector<const Expr*> all;
  for (const auto& r : results) all.push_back(&r);
  CommonFamily(all);
  // The first result with a type gives the CASE its type, so THEN NULL ELSE 1 makes it a number.
  for (const auto& r : results)
    if (e.type.kind == SqlKind::Unknown) e.type = r.type;
  e.sql = sql + " END";
  return e;
}

SqlType Parser::ColumnType(const Scope& s, const std::string& qualifier, const std::string& column) const {
  const ScopeTable* t = OwnerTable(s, qualifier, column);
  // No owner, or an owner without the column, gives an empty type, which FamilyOf reads as
  // Unknown.
  if (!t) return {};
  for (const auto& c : t->columns)
    if (c.name == column) return c.type;
  return {};
}

// The table of the innermost scope that holds the column (by its alias when
// qualified); nullptr when none does. Two tables of one scope holding an
// unqualified column read from a derived table is ORA-00918.
const ScopeTable* Parser::OwnerTable(const Scope& s, const std::string& qualifier, const std::string& column) const {
  for (const Scope* sc = &s; sc; sc = sc->parent) {
    const ScopeTable* found = nullptr;
    for (const auto& t : sc->tables) {
      if (!qualifier.empty()) {
        // A qualified name is matched by alias alone, without looking for the column, so callers
        // must check that the table has it.
        if (strcasecmp(t.alias.c_str(), qualifier.c_str()) == 0) return &t;
        continue;
      }
      for (const auto& c : t.columns) {
        if (c.name != column) continue;
        // A derived table's column is stored under a name with its alias in it, so SQLite would
        // not notice the clash with another table's column; that is why it is tested here.
        if (!found) found = &t;
        else if (!t.derived.empty()) Fail(918, "ORA-00918: column ambiguously defined");
        break;
      }
    }
    // An inner query's table hides an outer one with the same column, so the search stops at the
    // first scope that has it.
    if (found) return found;
  }
  return nullptr;
}

// SQLite finds a column whatever the case of its name, Oracle only by the
// name as stored: a column that differs from one in scope by case alone is
// not there.
void Parser::RefuseNearMiss(const Scope& s, const std::string& qualifier, const std::string& column) const {
  // NameOrCall comes here when the owning table lacks the exact name. A quoted "name" against a
  // stored NAME fails; with no near match this returns and the name goes into the SQL unchanged.
  for (const Scope* sc = &s; sc; sc = sc->parent)
    for (const auto& t : sc->tables) {
      if (!qualifier.empty() && strcasecmp(t.alias.c_str(), qualifier.c_str()) != 0) continue;
      for (const auto& c : t.columns)
        if (strcasecmp(c.name.c_str(), column.c_str()) == 0)
          Fail(904, "ORA-00904: \"" + column + "\": invalid identifier");
    }
}

std::string Parser::DerivedColumn(const ScopeTable& t, const std::string& column) {
  // The alias and column form one identifier with a dot inside: column ID of alias A in derived
  // table J is "J"."A.ID". The derived table must name its columns the same way.
  return QuoteIdent(t.derived) + "." + QuoteIdent(t.alias + "." + column);
}

// The order of the tests decides what a name means: sequence, then built-in call or pseudo column,
// then host function, and a column last.
Expr Parser::NameOrCall(const Scope& s) {
  std::vector<std::string> parts;
  std::vector<bool> quoted;
  parts.push_back(Cur().text);
  quoted.push_back(Cur().kind == Tok::QuotedIdent);
  ++p_;
  while (AtOp(".") && (Peek().kind == Tok::Ident || Peek().kind == Tok::QuotedIdent || Peek().Is("*"))) {
    if (Peek().Is("*")) break;
    ++p_;
    parts.push_back(Cur().text);
    quoted.push_back(Cur().kind == Tok::QuotedIdent);
    ++p_;
  }
  std::string link = OptionalLink();
  Expr e;
  const std::string& last = parts.back();
  // A quoted "NEXTVAL" is an ordinary column name, so only the unquoted word makes a sequence.
  if (parts.size() >= 2 && !quoted.back() && (last == "NEXTVAL" || last == "CURRVAL")) {
    // Insert sets the flag around its VALUES list and Update around a single assigned value, and
    // both clear it afterwards.
    if (!seqAllowed_) Fail(2287, "ORA-02287: sequence number not allowed here");
    std::string seq;
    for (size_t i = 0; i + 1 < parts.size(); ++i) seq += (seq.empty() ? "" : ".") + parts[i];
    // A name with no schema, as in S.NEXTVAL, gets the default one; with three parts the schema is
    // already there.
    if (parts.size() == 2) seq = catalog_.DefaultSchema() + "." + seq;
    if (!link.empty() && !catalog_.LinkExists(link))
      Fail(2019, "ORA-02019: connection description for remote database not found");
    seq += LinkSuffix(link);
    // A marker that FinishSequences replaces (see TranslatorParser.h).
    e.sql = "\x01SEQ" + std::to_string(sequences_.size()) + "\x01";
    // The marker above takes the list's size before this entry is added, so its number is the
    // entry's index: the first sequence is SEQ0. Swapping the two steps would shift every number
    // by one.
    sequences_.push_back({seq, last == "NEXTVAL"});
    e.type = Kind(SqlKind::Number);
    return e;
  }
  bool call = AtOp("(");
  if (parts.size() == 1 && !quoted[0]) {
    const std::string& n = parts[0];
    // An unquoted single name before a parenthesis always goes to BuiltinCall, so the host
    // function lookup below sees only qualified or quoted calls, or names without parentheses.
    if (call) return BuiltinCall(s, n);
    if (n == "SYSDATE" || n == "SYSTIMESTAMP" || n == "CURRENT_DATE") {
      e.sql = n == "SYSDATE" || n == "CURRENT_DATE" ? "ora_sysdate()" : "ora_systimestamp()";
      e.type = Kind(SqlKind::Date);
      return e;
    }
    if (n == "USER") {
      e.sql = "ora_user()";
      e.type = Kind(SqlKind::Text);
      return e;
    }
    // A column of this name in scope wins here, unlike SYSDATE and USER above, which are taken
    // without looking at the tables.
    if (n == "CURRENT_TIMESTAMP" && !OwnerTable(s, "", n)) {
      e.sql = "ora_systimestamp()";
      e.type = Kind(SqlKind::Date);
      return e;
    }
    if (n == "SESSIONTIMEZONE" && !OwnerTable(s, "", n)) {
      e.sql = "ora_sessiontimezone()";
      e.type = Kind(SqlKind::Text);
      return e;
    }
    if (n == "ROWNUM") {
      // As a value, in a select list (the WHERE clause's ROWNUM conditions
      // are read apart: RownumCondition).
      if (!rownumAllowed_) Unsupported("ROWNUM in this position");
      // An empty window numbers the result rows from 1.
      e.sql = "row_number() OVER ()";
      e.type = Kind(SqlKind::Number);
      return e;
    }
    if (n == "LEVEL" || n == "CONNECT_BY_ISLEAF" || n == "CONNECT_BY_ISCYCLE") Unsupported(n + " (hierarchical query)");
    if (n == "UID" || n == "ORA_ROWSCN" || n == "CURRENT_TIMESTAMP" || n == "LOCALTIMESTAMP" ||
        n == "SESSIONTIMEZONE" || n == "DBTIMEZONE" || n == "ROWIDTOCHAR") {
      if (!OwnerTable(s, "", n)) Unsupported(n);
    }
  }
  std::string host = QualifiedFunctionName(parts);
  if (!host.empty() && catalog_.IsHostFunction(host)) {
    // A host function may be written without parentheses, in which case it gets no arguments. Its
    // result has no type, so a comparison with a number is left to ora_cmp.
    std::vector<Expr> args;
    if (call) args = Arguments(s);
    if (!link.empty()) {
      if (!catalog_.LinkExists(link)) Fail(2019, "ORA-02019: connection description for remote database not found");
      host += "@" + link;
    }
    e.sql = "ora_host(" + SqlString(host);
    for (auto& a : args) e.sql += ", " + a.sql;
    e.sql += ")";
    return e;
  }
  // Past this point only columns remain, and a column can have neither arguments nor a link.
  if (call || !link.empty()) {
    std::string name;
    for (const auto& p : parts) name += (name.empty() ? "" : ".") + p;
    Fail(904, "ORA-00904: \"" + name + "\": invalid identifier");
  }
  // A column reference: [schema.]table.column, alias.column or column.
  if (parts.size() > 3) Fail(904, "ORA-00904: \"" + parts.back() + "\": invalid identifier");
  std::string qualifier;
  // For HR.EMP.ID with the table listed as EMP E, the qualifier becomes E, because the SQL knows
  // the table by its alias. Without a match the table's own name is used.
  if (parts.size() == 3) {
    std::string table = parts[0] + "." + parts[1];
    qualifier = parts[1];
    for (const Scope* sc = &s; sc; sc = sc->parent)
      for (const auto& t : sc->tables)
        if (t.name == table) qualifier = t.alias;
  } else if (parts.size() == 2) {
    qualifier = parts[0];
  }
  const ScopeTable* owner = OwnerTable(s, qualifier, last);
  // OwnerTable may return a table that lacks the column when the name is qualified, so the column
  // is looked for again.
  if (!owner || std::none_of(owner->columns.begin(), owner->columns.end(),
                             [&](const auto& c) { return c.name == last; }))
    RefuseNearMiss(s, qualifier, last);
  if (last == "ROWID" && !quoted.back()) {
    // The row's own key, as text (Oracle's ROWID is a text to the client).
    if (!owner && qualifier.empty() && !s.tables.empty()) owner = &s.tables.front();
    // Through a derived table the row's key is reachable only if that table carries it as a column
    // named alias.ROWID.
    if (owner && !owner->derived.empty()) e.sql = "ora_text_in(" + DerivedColumn(*owner, "ROWID") + ")";
    else e.sql = "ora_text_in(" + (qualifier.empty() ? "" : QuoteIdent(qualifier) + ".") + "rowid)";
    e.type = Kind(SqlKind::Text);
    e.type.size = 18;
    e.column = last;
    return e;
  }
  if (owner && !owner->derived.empty()) e.sql = DerivedColumn(*owner, last);
  else e.sql = (qualifier.empty() ? "" : QuoteIdent(qualifier) + ".") + QuoteIdent(last);
  e.type = ColumnType(s, qualifier, last);
  // The name marks this as a plain column reference, which NoteSeek needs to pair it with a bind.
  e.column = last;
  // While a caller collects references, each resolved column adds its table's alias, so the same
  // alias can appear more than once.
  if (outerRefs_) {
    std::string alias = OwnerAlias(qualifier, last);
    if (!alias.empty()) outerRefs_->push_back(alias);
  }
  if (AtOp("(+)")) {
    // Without a list to collect marks, this relies on CheckNotSpecial refusing the mark, because
    // the pointer is used below.
    if (!outerMarks_) CheckNotSpecial();
    ++p_;
    std::string alias = OwnerAlias(qualifier, last);
    if (alias.empty()) Fail(904, "ORA-00904: \"" + last + "\": invalid identifier");
    // The mark leaves nothing in the SQL; the alias in this list is all that tells the caller
    // which table was marked.
    outerMarks_->push_back(alias);
  }
  return e;
}

}  // namespace db::oracle::translator
