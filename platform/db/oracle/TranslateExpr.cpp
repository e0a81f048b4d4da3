// This file holds the translation of Oracle expressions: OR, AND and NOT,
// comparisons (LIKE, BETWEEN, IN lists and IN subqueries), || and date
// arithmetic, literals, binds, CASE, scalar subqueries, pseudo columns
// (SYSDATE, USER, ROWNUM, ROWID), sequences and column references (with the
// "(+)" marks of an outer join). Function calls: TranslateBuiltins.cpp.
#include "platform/db/oracle/TranslatorParser.h"

#include <cstdio>
#include <cstring>

#include "platform/db/oracle/DateMath.h"

namespace db::oracle::translator {

Expr Parser::OrExpr(const Scope& s) {
  Expr e = AndExpr(s);
  while (AcceptWord("OR")) {
    Expr r = AndExpr(s);
    e.sql = e.sql + " OR " + r.sql;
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
    Expr e = NotExpr(s);
    e.sql = "NOT " + e.sql;
    e.type = {};
    e.column.clear();
    return e;
  }
  return Comparison(s);
}

// Wraps the loosely typed side of a comparison so that it takes the
// other side's type, as Oracle's implicit conversion does.
std::string Parser::Coerce(const Expr& e, const SqlType& to) {
  if (!(e.isBind || e.isText)) return e.sql;
  if (to.kind == SqlKind::Date) return "ora_date_in(" + e.sql + ")";
  if (IsNumeric(to.kind)) return "ora_num_in(" + e.sql + ",-1)";
  return e.sql;
}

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
      out.sql = Coerce(l, r.type) + " " + sop + " " + Coerce(r, l.type);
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
  if (AtWord("NOT") && (Peek().IsWord("LIKE") || Peek().IsWord("IN") || Peek().IsWord("BETWEEN"))) {
    ++p_;
    neg = true;
  }
  if (AcceptWord("LIKE")) {
    Expr r = Additive(s);
    out.sql = "ora_text_in(" + l.sql + ")" + (neg ? " NOT LIKE " : " LIKE ") + r.sql;
    if (AcceptWord("ESCAPE")) out.sql += " ESCAPE " + Additive(s).sql;
    return out;
  }
  if (AcceptWord("BETWEEN")) {
    Expr a = Additive(s);
    ExpectWord("AND");
    Expr b = Additive(s);
    out.sql = l.sql + (neg ? " NOT BETWEEN " : " BETWEEN ") + Coerce(a, l.type) + " AND " +
              Coerce(b, l.type);
    return out;
  }
  if (AcceptWord("IN")) {
    ExpectOp("(");
    std::string list;
    if (AtWord("SELECT") || AtWord("WITH")) {
      list = Query(&s).sql;
    } else {
      for (;;) {
        Expr item = Expression(s);
        list += (list.empty() ? "" : ", ") + Coerce(item, l.type);
        if (!AcceptOp(",")) break;
      }
    }
    ExpectOp(")");
    out.sql = l.sql + (neg ? " NOT IN (" : " IN (") + list + ")";
    return out;
  }
  if (neg) Fail(920, "ORA-00920: invalid relational operator");
  return l;
}

std::string Parser::ConcatPart(const Expr& e) {
  if (e.type.kind == SqlKind::Date) return "ora_date_text(" + e.sql + ")";
  return e.sql;
}

Expr Parser::Additive(const Scope& s) {
  Expr e = Multiplicative(s);
  std::vector<std::string> concat;
  auto flush = [&]() {
    if (concat.empty()) return;
    std::string sql = "ora_concat(";
    for (size_t i = 0; i < concat.size(); ++i) sql += (i ? ", " : "") + concat[i];
    e = Expr();
    e.sql = sql + ")";
    e.type = Kind(SqlKind::Text);
    concat.clear();
  };
  for (;;) {
    if (AcceptOp("||")) {
      if (concat.empty()) concat.push_back(ConcatPart(e));
      concat.push_back(ConcatPart(Multiplicative(s)));
      continue;
    }
    if (AtOp("+") || AtOp("-")) {
      flush();
      std::string op = Cur().text;
      ++p_;
      Expr r = Multiplicative(s);
      SqlType t;
      bool ld = e.type.kind == SqlKind::Date, rd = r.type.kind == SqlKind::Date;
      if (ld && rd && op == "-") t = Kind(SqlKind::Number);
      else if (ld || rd) t = Kind(SqlKind::Date);
      else t = Kind(SqlKind::Number);
      Expr n;
      n.sql = "(" + e.sql + " " + op + " " + r.sql + ")";
      n.type = t;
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
      n.sql = op == "*" ? "(" + e.sql + " * " + r.sql + ")" : "ora_div(" + e.sql + ", " + r.sql + ")";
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
    Expr e = Unary(s);
    Expr n;
    n.sql = "(-" + e.sql + ")";
    n.type = IsNumeric(e.type.kind) ? e.type : Kind(SqlKind::Number);
    return n;
  }
  if (AcceptOp("+")) return Unary(s);
  return Primary(s);
}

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
      if (k.text.empty()) {
        e.sql = "NULL";
        e.isNull = true;
      } else {
        e.sql = SqlString(k.text);
        e.isText = true;
        e.type = Kind(SqlKind::Text);
      }
      return e;
    }
    case Tok::Bind: {
      ++p_;
      e.sql = BindRef(k.text);
      e.isBind = true;
      return e;
    }
    case Tok::Op: {
      if (k.Is("(")) {
        ++p_;
        if (AtWord("SELECT") || AtWord("WITH")) {
          auto q = Query(&s);
          ExpectOp(")");
          e.sql = "(" + q.sql + ")";
          if (q.columns.size() == 1) e.type = q.columns[0].type;
          return e;
        }
        Expr inner = Expression(s);
        if (AtOp(",")) {
          std::string list = inner.sql;
          while (AcceptOp(",")) list += ", " + Expression(s).sql;
          ExpectOp(")");
          e.sql = "(" + list + ")";
          return e;
        }
        ExpectOp(")");
        inner.sql = "(" + inner.sql + ")";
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
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.17g", v);
      e.sql = buf;
      e.type = Kind(SqlKind::Date);
      return e;
    }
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
  bool simple = !AtWord("WHEN");
  Expr subject;
  if (simple) {
    subject = Expression(s);
    sql += " " + subject.sql;
  }
  bool any = false;
  while (AcceptWord("WHEN")) {
    any = true;
    Expr w = Expression(s);
    ExpectWord("THEN");
    Expr r = Expression(s);
    sql += " WHEN " + (simple ? Coerce(w, subject.type) : w.sql) + " THEN " + r.sql;
    if (e.type.kind == SqlKind::Unknown) e.type = r.type;
  }
  if (!any) Fail(905, "ORA-00905: missing keyword");
  if (AcceptWord("ELSE")) {
    Expr r = Expression(s);
    sql += " ELSE " + r.sql;
    if (e.type.kind == SqlKind::Unknown) e.type = r.type;
  }
  ExpectWord("END");
  e.sql = sql + " END";
  return e;
}

SqlType Parser::ColumnType(const Scope& s, const std::string& qualifier, const std::string& column) const {
  for (const Scope* sc = &s; sc; sc = sc->parent) {
    for (const auto& t : sc->tables) {
      if (!qualifier.empty() && strcasecmp(t.alias.c_str(), qualifier.c_str()) != 0) continue;
      for (const auto& c : t.columns)
        if (strcasecmp(c.name.c_str(), column.c_str()) == 0) return c.type;
      if (!qualifier.empty()) return {};
    }
  }
  return {};
}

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
  if (parts.size() >= 2 && !quoted.back() && (last == "NEXTVAL" || last == "CURRVAL")) {
    std::string seq;
    for (size_t i = 0; i + 1 < parts.size(); ++i) seq += (seq.empty() ? "" : ".") + parts[i];
    if (parts.size() == 2) seq = catalog_.DefaultSchema() + "." + seq;
    if (!link.empty() && !catalog_.LinkExists(link))
      Fail(2019, "ORA-02019: connection description for remote database not found");
    seq += LinkSuffix(link);
    e.sql = (last == "NEXTVAL" ? "ora_nextval(" : "ora_currval(") + SqlString(seq) + ")";
    e.type = Kind(SqlKind::Number);
    return e;
  }
  bool call = AtOp("(");
  if (parts.size() == 1 && !quoted[0]) {
    const std::string& n = parts[0];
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
    if (n == "ROWNUM") {
      e.sql = "row_number() OVER ()";
      e.type = Kind(SqlKind::Number);
      return e;
    }
    if (n == "LEVEL") Unsupported("LEVEL (hierarchical query)");
  }
  std::string host = QualifiedFunctionName(parts);
  if (!host.empty() && catalog_.IsHostFunction(host)) {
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
  if (call || !link.empty()) {
    std::string name;
    for (const auto& p : parts) name += (name.empty() ? "" : ".") + p;
    Fail(904, "ORA-00904: \"" + name + "\": invalid identifier");
  }
  // A column reference: [schema.]table.column, alias.column or column.
  if (parts.size() > 3) Fail(904, "ORA-00904: \"" + parts.back() + "\": invalid identifier");
  std::string qualifier;
  if (parts.size() == 3) {
    std::string table = parts[0] + "." + parts[1];
    qualifier = parts[1];
    for (const Scope* sc = &s; sc; sc = sc->parent)
      for (const auto& t : sc->tables)
        if (t.name == table) qualifier = t.alias;
  } else if (parts.size() == 2) {
    qualifier = parts[0];
  }
  if (last == "ROWID" && !quoted.back()) {
    // The row's own key, as text (Oracle's ROWID is a text to the client).
    e.sql = "ora_text_in(" + (qualifier.empty() ? "" : QuoteIdent(qualifier) + ".") + "rowid)";
    e.type = Kind(SqlKind::Text);
    e.type.size = 18;
    e.column = last;
    return e;
  }
  e.sql = (qualifier.empty() ? "" : QuoteIdent(qualifier) + ".") + QuoteIdent(last);
  e.type = ColumnType(s, qualifier, last);
  e.column = last;
  if (outerRefs_) {
    std::string alias = OwnerAlias(qualifier, last);
    if (!alias.empty()) outerRefs_->push_back(alias);
  }
  if (AtOp("(+)")) {
    if (!outerMarks_) CheckNotSpecial();
    ++p_;
    std::string alias = OwnerAlias(qualifier, last);
    if (alias.empty()) Fail(904, "ORA-00904: \"" + last + "\": invalid identifier");
    outerMarks_->push_back(alias);
  }
  return e;
}

}  // namespace db::oracle::translator
