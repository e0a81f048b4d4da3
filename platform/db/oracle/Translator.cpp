// Oracle dialect -> SQLite translator: a recursive-descent parser over the
// tokens that emits SQLite text as it goes and infers the Oracle type of
// every expression (dates are REAL day numbers underneath, so the type is
// what tells a date from a number).
//
// Runtime semantics that SQLite lacks (Oracle's NULL-skipping ||, implicit
// conversions into typed columns, TO_CHAR/TO_DATE models...) are SQLite
// functions named ora_* (platform/db/oracle/Functions.h).
#include "platform/db/oracle/Translator.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>

#include "platform/db/Backend.h"
#include "platform/db/oracle/DateMath.h"
#include "platform/db/oracle/Lexer.h"
#include "platform/db/oracle/Plsql.h"

namespace db::oracle {

std::string QuoteIdent(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

const ColumnDef* TableDef::Find(const std::string& column) const {
  for (const auto& c : columns)
    if (strcasecmp(c.name.c_str(), column.c_str()) == 0) return &c;
  return nullptr;
}

SqlType ParseDeclaredType(const std::string& declared) {
  SqlType t;
  std::string u;
  for (char c : declared) u += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  size_t k = 0;
  while (k < u.size() && (std::isalnum(static_cast<unsigned char>(u[k])) || u[k] == '_')) ++k;
  std::string word = u.substr(0, k);
  std::vector<int> nums;
  size_t open = u.find('(');
  if (open != std::string::npos) {
    const char* s = u.c_str() + open + 1;
    while (*s) {
      while (*s == ' ' || *s == ',') ++s;
      if (*s == '*') { nums.push_back(0); ++s; continue; }
      if (!std::isdigit(static_cast<unsigned char>(*s)) && *s != '-') break;
      char* end = nullptr;
      nums.push_back(static_cast<int>(std::strtol(s, &end, 10)));
      s = end;
    }
  }
  if (word == "NUMBER" || word == "NUMERIC" || word == "DECIMAL") {
    t.kind = SqlKind::Number;
    if (!nums.empty()) {
      t.precision = nums[0];
      t.scale = nums.size() > 1 ? nums[1] : 0;
      if (t.scale == 0 && t.precision > 0 && t.precision <= 9) t.kind = SqlKind::Integer;
    }
  } else if (word == "INTEGER" || word == "INT" || word == "SMALLINT") {
    t.kind = SqlKind::Number;
    t.precision = 38;
    t.scale = 0;
  } else if (word == "FLOAT" || word == "REAL" || word == "DOUBLE" || word == "BINARY_DOUBLE" ||
             word == "BINARY_FLOAT") {
    t.kind = SqlKind::Number;
  } else if (word == "VARCHAR2" || word == "VARCHAR" || word == "NVARCHAR2" || word == "CHAR" ||
             word == "NCHAR" || word == "CHARACTER") {
    t.kind = SqlKind::Text;
    t.size = nums.empty() ? 1 : nums[0];
  } else if (word == "DATE" || word == "TIMESTAMP") {
    t.kind = SqlKind::Date;
  } else if (word == "CLOB" || word == "NCLOB" || word == "LONG") {
    t.kind = SqlKind::Clob;
  } else if (word == "BLOB" || word == "RAW") {
    t.kind = SqlKind::Blob;
  }
  return t;
}

TFieldType FieldTypeOf(const SqlType& t) {
  switch (t.kind) {
    case SqlKind::Integer: return TFieldType::ftInteger;
    case SqlKind::Number: return TFieldType::ftFloat;
    case SqlKind::Text: return TFieldType::ftString;
    case SqlKind::Date: return TFieldType::ftDateTime;
    case SqlKind::Clob: return TFieldType::ftMemo;
    case SqlKind::Blob: return TFieldType::ftBlob;
    default: return TFieldType::ftUnknown;
  }
}

namespace {

[[noreturn]] void Fail(int code, const std::string& message) { throw EOracleError(code, message); }
[[noreturn]] void Unsupported(const std::string& what) {
  throw EOracleError(0, "Oracle construct not supported by the embedded database: " + what);
}

std::string SqlString(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

SqlType Kind(SqlKind k) {
  SqlType t;
  t.kind = k;
  return t;
}
bool IsNumeric(SqlKind k) { return k == SqlKind::Number || k == SqlKind::Integer; }

struct Expr {
  std::string sql;
  SqlType type;
  bool isBind = false;
  bool isText = false;  // a string literal
  bool isNull = false;  // the NULL literal (or '')
  std::string column;   // a plain column reference: its name
};

struct ScopeTable {
  std::string alias;  // upper case (or as quoted)
  std::string name;   // "SCHEMA.TABLE", empty for a derived table
  std::vector<ColumnDef> columns;
};

struct Scope {
  std::vector<ScopeTable> tables;
  const Scope* parent = nullptr;
};

enum class RT { Number, Text, Date, Arg1, Arg2, Integer };
struct FnInfo {
  const char* oracle;
  const char* sqlite;
  int minArgs, maxArgs;  // maxArgs -1: any
  RT result;
  bool aggregate;
};

const FnInfo kFunctions[] = {
    {"NVL", "coalesce", 2, 2, RT::Arg1, false},
    {"NVL2", "ora_nvl2", 3, 3, RT::Arg2, false},
    {"COALESCE", "coalesce", 2, -1, RT::Arg1, false},
    {"NULLIF", "nullif", 2, 2, RT::Arg1, false},
    {"TO_DATE", "ora_to_date", 1, 2, RT::Date, false},
    {"TO_NUMBER", "ora_to_number", 1, 2, RT::Number, false},
    {"TO_CLOB", "ora_text_in", 1, 1, RT::Text, false},
    {"LPAD", "ora_lpad", 2, 3, RT::Text, false},
    {"RPAD", "ora_rpad", 2, 3, RT::Text, false},
    {"SUBSTR", "ora_substr", 2, 3, RT::Text, false},
    {"INSTR", "ora_instr", 2, 4, RT::Number, false},
    {"LENGTH", "ora_length", 1, 1, RT::Number, false},
    {"UPPER", "ora_upper", 1, 1, RT::Text, false},
    {"LOWER", "ora_lower", 1, 1, RT::Text, false},
    {"INITCAP", "ora_initcap", 1, 1, RT::Text, false},
    {"LTRIM", "ora_ltrim", 1, 2, RT::Text, false},
    {"RTRIM", "ora_rtrim", 1, 2, RT::Text, false},
    {"REPLACE", "ora_replace", 2, 3, RT::Text, false},
    {"CONCAT", "ora_concat", 2, 2, RT::Text, false},
    {"TRANSLATE", "ora_translate", 3, 3, RT::Text, false},
    {"CHR", "ora_chr", 1, 1, RT::Text, false},
    {"ASCII", "ora_ascii", 1, 1, RT::Number, false},
    {"ADD_MONTHS", "ora_add_months", 2, 2, RT::Date, false},
    {"LAST_DAY", "ora_last_day", 1, 1, RT::Date, false},
    {"MONTHS_BETWEEN", "ora_months_between", 2, 2, RT::Number, false},
    {"GREATEST", "ora_greatest", 1, -1, RT::Arg1, false},
    {"LEAST", "ora_least", 1, -1, RT::Arg1, false},
    {"MOD", "ora_mod", 2, 2, RT::Number, false},
    {"FLOOR", "ora_floor", 1, 1, RT::Number, false},
    {"CEIL", "ora_ceil", 1, 1, RT::Number, false},
    {"ABS", "ora_abs", 1, 1, RT::Arg1, false},
    {"SIGN", "ora_sign", 1, 1, RT::Number, false},
    {"POWER", "ora_power", 2, 2, RT::Number, false},
    {"SQRT", "ora_sqrt", 1, 1, RT::Number, false},
    {"COUNT", "count", 1, 1, RT::Number, true},
    {"SUM", "sum", 1, 1, RT::Number, true},
    {"AVG", "avg", 1, 1, RT::Number, true},
    {"MIN", "min", 1, 1, RT::Arg1, true},
    {"MAX", "max", 1, 1, RT::Arg1, true},
    {"ROW_NUMBER", "row_number", 0, 0, RT::Number, true},
    {"RANK", "rank", 0, 0, RT::Number, true},
    {"DENSE_RANK", "dense_rank", 0, 0, RT::Number, true},
};

const FnInfo* FindFunction(const std::string& name) {
  for (const auto& f : kFunctions)
    if (name == f.oracle) return &f;
  return nullptr;
}

// Words that end an expression or a clause, never an alias.
bool IsReserved(const std::string& w) {
  static const char* kWords[] = {
      "FROM", "WHERE", "GROUP", "HAVING", "ORDER", "UNION", "MINUS", "INTERSECT", "FOR",
      "CONNECT", "START", "INNER", "LEFT", "RIGHT", "FULL", "CROSS", "NATURAL", "JOIN", "ON",
      "USING", "AND", "OR", "NOT", "SET", "VALUES", "INTO", "WHEN", "THEN", "ELSE", "END",
      "AS", "IS", "IN", "LIKE", "BETWEEN", "SELECT", "RETURNING", "OUTER", "WITH", "NULLS",
      "ASC", "DESC", "BY", "ESCAPE", "OVER", "PARTITION", "LOOP", "EXCEPTION"};
  for (const char* k : kWords)
    if (w == k) return true;
  return false;
}

class Parser {
public:
  Parser(std::vector<Token> tokens, Catalog& catalog, std::vector<std::string>& binds)
      : t_(std::move(tokens)), catalog_(catalog), binds_(binds) {}



private:
  std::vector<Token> t_;
  size_t p_ = 0;
  Catalog& catalog_;
  std::vector<std::string>& binds_;
  // While the WHERE clause of a comma-joined select is read: the tables a
  // "(+)" marks in the current condition, and the tables it names.
  std::vector<std::string>* outerMarks_ = nullptr;
  std::vector<std::string>* outerRefs_ = nullptr;
  const Scope* outerScope_ = nullptr;

  const Token& Cur() const { return t_[p_]; }
  const Token& Peek(size_t k = 1) const { return t_[std::min(p_ + k, t_.size() - 1)]; }
  bool AtWord(const char* w) const { return Cur().IsWord(w); }
  bool AtOp(const char* o) const { return Cur().Is(o); }
  bool AcceptWord(const char* w) {
    if (AtWord(w)) { ++p_; return true; }
    return false;
  }
  bool AcceptOp(const char* o) {
    if (AtOp(o)) { ++p_; return true; }
    return false;
  }
  void ExpectOp(const char* o) {
    if (AcceptOp(o)) return;
    if (std::strcmp(o, ")") == 0) Fail(907, "ORA-00907: missing right parenthesis");
    if (std::strcmp(o, "(") == 0) Fail(906, "ORA-00906: missing left parenthesis");
    if (std::strcmp(o, ",") == 0) Fail(917, "ORA-00917: missing comma");
    Fail(933, "ORA-00933: SQL command not properly ended");
  }
  void ExpectWord(const char* w) {
    if (AcceptWord(w)) return;
    if (std::strcmp(w, "FROM") == 0) Fail(923, "ORA-00923: FROM keyword not found where expected");
    if (std::strcmp(w, "INTO") == 0) Fail(925, "ORA-00925: missing INTO keyword");
    if (std::strcmp(w, "SET") == 0) Fail(971, "ORA-00971: missing SET keyword");
    if (std::strcmp(w, "BY") == 0) Fail(924, "ORA-00924: missing BY keyword");
    if (std::strcmp(w, "THEN") == 0) Fail(905, "ORA-00905: missing keyword");
    Fail(905, "ORA-00905: missing keyword");
  }
  bool AtName() const { return Cur().kind == Tok::Ident || Cur().kind == Tok::QuotedIdent; }
  std::string Name() {
    if (!AtName()) Fail(903, "ORA-00903: invalid table name");
    return t_[p_++].text;
  }
  void CheckNotSpecial() {
    if (AtOp("(+)")) Unsupported("outer join operator (+) outside the WHERE clause of a comma-joined query");
    if (AtOp("@")) Fail(2019, "ORA-02019: connection description for remote database not found");
  }

  // "@LINK" after a name: the link, upper case ("" when none).
  std::string OptionalLink() {
    if (!AcceptOp("@")) return "";
    std::string link = Name();
    while (AcceptOp(".")) link += "." + Name();
    return link;
  }
  // The name suffix of the objects behind a link (or of the session's own
  // side when it works at the far end of one).
  std::string LinkSuffix(const std::string& link) const {
    std::string l = link.empty() ? catalog_.LinkScope() : link;
    return l.empty() ? "" : "@" + l;
  }

  std::string BindRef(const std::string& name) {
    std::string u;
    for (char c : name) u += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (size_t i = 0; i < binds_.size(); ++i)
      if (binds_[i] == u) return "?" + std::to_string(i + 1);
    binds_.push_back(u);
    return "?" + std::to_string(binds_.size());
  }

  // ---- expressions ----
  Expr Expression(const Scope& s) { return OrExpr(s); }

  Expr OrExpr(const Scope& s) {
    Expr e = AndExpr(s);
    while (AcceptWord("OR")) {
      Expr r = AndExpr(s);
      e.sql = e.sql + " OR " + r.sql;
      e.type = {};
      e.column.clear();
    }
    return e;
  }
  Expr AndExpr(const Scope& s) {
    Expr e = NotExpr(s);
    while (AcceptWord("AND")) {
      Expr r = NotExpr(s);
      e.sql = e.sql + " AND " + r.sql;
      e.type = {};
      e.column.clear();
    }
    return e;
  }
  Expr NotExpr(const Scope& s) {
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
  static std::string Coerce(const Expr& e, const SqlType& to) {
    if (!(e.isBind || e.isText)) return e.sql;
    if (to.kind == SqlKind::Date) return "ora_date_in(" + e.sql + ")";
    if (IsNumeric(to.kind)) return "ora_num_in(" + e.sql + ",-1)";
    return e.sql;
  }

  Expr Comparison(const Scope& s) {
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

  static std::string ConcatPart(const Expr& e) {
    if (e.type.kind == SqlKind::Date) return "ora_date_text(" + e.sql + ")";
    return e.sql;
  }

  Expr Additive(const Scope& s) {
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

  Expr Multiplicative(const Scope& s) {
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

  Expr Unary(const Scope& s) {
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

  std::string Label(size_t from, size_t to) const {
    std::string out;
    for (size_t i = from; i < to; ++i) {
      const Token& k = t_[i];
      if (k.kind == Tok::String || k.kind == Tok::QuotedIdent) out += k.raw;
      else if (k.kind == Tok::Bind) out += k.raw;
      else out += k.text;
    }
    return out;
  }

  Expr Primary(const Scope& s) {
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

  Expr Case(const Scope& s) {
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

  SqlType ColumnType(const Scope& s, const std::string& qualifier, const std::string& column) const {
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

  std::string QualifiedFunctionName(const std::vector<std::string>& parts) const {
    std::string name;
    for (const auto& p : parts) name += (name.empty() ? "" : ".") + p;
    if (catalog_.IsHostFunction(name) || catalog_.IsHostProcedure(name)) return name;
    std::string withSchema = catalog_.DefaultSchema() + "." + name;
    if (catalog_.IsHostFunction(withSchema) || catalog_.IsHostProcedure(withSchema)) return withSchema;
    return "";
  }

  std::vector<Expr> Arguments(const Scope& s) {
    std::vector<Expr> args;
    ExpectOp("(");
    if (AcceptOp(")")) return args;
    for (;;) {
      if (Peek().Is("=>")) Unsupported("named argument " + Cur().text + " =>");
      args.push_back(Expression(s));
      if (!AcceptOp(",")) break;
    }
    ExpectOp(")");
    return args;
  }

  Expr NameOrCall(const Scope& s) {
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

  // The alias of the table of the select being joined that holds a column
  // ("" when it is a column of an enclosing query).
  std::string OwnerAlias(const std::string& qualifier, const std::string& column) const {
    if (!outerScope_) return "";
    for (const auto& t : outerScope_->tables) {
      if (!qualifier.empty()) {
        if (strcasecmp(t.alias.c_str(), qualifier.c_str()) == 0) return t.alias;
        continue;
      }
      for (const auto& c : t.columns)
        if (strcasecmp(c.name.c_str(), column.c_str()) == 0) return t.alias;
    }
    return "";
  }

  Expr BuiltinCall(const Scope& s, const std::string& name) {
    Expr e;
    if (name == "DECODE") {
      auto args = Arguments(s);
      if (args.size() < 3) Fail(938, "ORA-00938: not enough arguments for function");
      std::string sql = "CASE";
      size_t i = 1;
      for (; i + 1 < args.size(); i += 2) {
        sql += " WHEN " + args[0].sql + " IS " + Coerce(args[i], args[0].type) + " THEN " + args[i + 1].sql;
        if (e.type.kind == SqlKind::Unknown) e.type = args[i + 1].type;
      }
      if (i < args.size()) sql += " ELSE " + args[i].sql;
      e.sql = sql + " END";
      return e;
    }
    if (name == "TRIM") {
      ExpectOp("(");
      std::string fn = "ora_trim";
      if (AcceptWord("LEADING")) fn = "ora_ltrim";
      else if (AcceptWord("TRAILING")) fn = "ora_rtrim";
      else AcceptWord("BOTH");
      std::string chars;
      if (!AtWord("FROM")) {
        Expr first = Expression(s);
        if (AcceptWord("FROM")) {
          chars = first.sql;
          Expr src = Expression(s);
          ExpectOp(")");
          e.sql = fn + "(" + src.sql + ", " + chars + ")";
        } else {
          ExpectOp(")");
          e.sql = fn + "(" + first.sql + ")";
        }
      } else {
        ++p_;
        Expr src = Expression(s);
        ExpectOp(")");
        e.sql = fn + "(" + src.sql + ")";
      }
      e.type = Kind(SqlKind::Text);
      return e;
    }
    if (name == "EXTRACT") {
      ExpectOp("(");
      std::string part = Name();
      ExpectWord("FROM");
      Expr src = Expression(s);
      ExpectOp(")");
      e.sql = "ora_extract(" + SqlString(part) + ", " + src.sql + ")";
      e.type = Kind(SqlKind::Number);
      return e;
    }
    const FnInfo* f = FindFunction(name);
    bool isDateFn = name == "TO_CHAR" || name == "TRUNC" || name == "ROUND";
    if (!f && !isDateFn) Fail(904, "ORA-00904: \"" + name + "\": invalid identifier");
    std::vector<Expr> args;
    std::string distinct;
    if (f && f->aggregate) {
      ExpectOp("(");
      if (AcceptWord("DISTINCT")) distinct = "DISTINCT ";
      else AcceptWord("ALL");
      if (name == "COUNT" && AtOp("*")) {
        ++p_;
        Expr star;
        star.sql = "*";
        args.push_back(star);
      } else if (!AtOp(")")) {
        for (;;) {
          args.push_back(Expression(s));
          if (!AcceptOp(",")) break;
        }
      }
      ExpectOp(")");
    } else {
      args = Arguments(s);
    }
    auto checkCount = [&](size_t mn, long mx) {
      if (args.size() < mn) Fail(938, "ORA-00938: not enough arguments for function");
      if (mx >= 0 && args.size() > static_cast<size_t>(mx))
        Fail(939, "ORA-00939: too many arguments for function");
    };
    if (isDateFn) {
      checkCount(1, name == "TO_CHAR" ? 3 : 2);
      bool date = args[0].type.kind == SqlKind::Date;
      if (!date && args.size() > 1 && args[1].isText && name != "TO_CHAR") {
        // TRUNC(x, 'MM'): a date format model makes x a date.
        date = !args[1].sql.empty() && !std::isdigit(static_cast<unsigned char>(args[1].sql[1]));
      }
      std::string fn;
      if (name == "TO_CHAR") {
        fn = date ? "ora_to_char_date" : "ora_to_char";
        e.type = Kind(SqlKind::Text);
      } else {
        fn = (name == "TRUNC" ? "ora_trunc" : "ora_round") + std::string(date ? "_date" : "");
        e.type = date ? Kind(SqlKind::Date) : Kind(SqlKind::Number);
      }
      e.sql = fn + "(" + args[0].sql;
      for (size_t i = 1; i < args.size(); ++i) e.sql += ", " + args[i].sql;
      e.sql += ")";
      return e;
    }
    checkCount(static_cast<size_t>(f->minArgs), f->maxArgs);
    e.sql = std::string(f->sqlite) + "(" + distinct;
    for (size_t i = 0; i < args.size(); ++i) e.sql += (i ? ", " : "") + args[i].sql;
    e.sql += ")";
    switch (f->result) {
      case RT::Number: e.type = Kind(SqlKind::Number); break;
      case RT::Integer: e.type = Kind(SqlKind::Integer); break;
      case RT::Text: e.type = Kind(SqlKind::Text); break;
      case RT::Date: e.type = Kind(SqlKind::Date); break;
      case RT::Arg1:
        for (auto& a : args)
          if (a.type.kind != SqlKind::Unknown) { e.type = a.type; break; }
        if (IsNumeric(e.type.kind) && name != "MIN" && name != "MAX") e.type = Kind(SqlKind::Number);
        if (e.type.kind == SqlKind::Text) e.type.size = 0;
        break;
      case RT::Arg2: e.type = args.size() > 1 ? args[1].type : SqlType(); break;
    }
    if (AtWord("OVER")) {
      ++p_;
      ExpectOp("(");
      std::string over = " OVER (";
      if (AcceptWord("PARTITION")) {
        ExpectWord("BY");
        over += "PARTITION BY ";
        for (bool first = true;; first = false) {
          over += (first ? "" : ", ") + Expression(s).sql;
          if (!AcceptOp(",")) break;
        }
      }
      if (AtWord("ORDER")) over += " " + OrderBy(s);
      ExpectOp(")");
      e.sql += over + ")";
    } else if (f->aggregate && f->maxArgs == 0) {
      Fail(30484, "ORA-30484: missing OVER window clause for this function");
    }
    return e;
  }

  std::string OrderBy(const Scope& s) {
    ExpectWord("ORDER");
    ExpectWord("BY");
    std::string out = "ORDER BY ";
    for (bool first = true;; first = false) {
      Expr e = Expression(s);
      bool desc = false;
      if (AcceptWord("DESC")) desc = true;
      else AcceptWord("ASC");
      std::string nulls = desc ? " NULLS FIRST" : " NULLS LAST";  // Oracle: NULL sorts high
      if (AcceptWord("NULLS")) {
        if (AcceptWord("FIRST")) nulls = " NULLS FIRST";
        else { ExpectWord("LAST"); nulls = " NULLS LAST"; }
      }
      out += (first ? "" : ", ") + e.sql + (desc ? " DESC" : "") + nulls;
      if (!AcceptOp(",")) break;
    }
    return out;
  }

  // ---- queries ----
public:
  struct QueryOut {
    std::string sql;
    std::vector<ResultColumn> columns;
    bool hasStar = false;
  };

private:
  const TableDef* ResolveTable(const std::vector<std::string>& parts, const std::string& link = "") {
    std::string name;
    for (const auto& p : parts) name += (name.empty() ? "" : ".") + p;
    std::string suffix = LinkSuffix(link);
    const TableDef* t = nullptr;
    if (parts.size() == 1) {
      t = catalog_.FindTable(catalog_.DefaultSchema() + "." + name + suffix);
      if (!t) t = catalog_.FindTable(name + suffix);
    } else if (parts.size() == 2) {
      t = catalog_.FindTable(name + suffix);
    }
    if (!t && !link.empty() && !catalog_.LinkExists(link))
      Fail(2019, "ORA-02019: connection description for remote database not found");
    if (!t) Fail(942, "ORA-00942: table or view does not exist");
    return t;
  }

  bool IsDual(const std::vector<std::string>& parts) const {
    return parts.back() == "DUAL" && (parts.size() == 1 || parts[0] == "SYS" || parts[0] == "KORVA" ||
                                      parts[0] == "PUBLIC");
  }

  std::string OptionalAlias() {
    if (Cur().kind == Tok::QuotedIdent) return t_[p_++].text;
    if (AtWord("AS") && (Peek().kind == Tok::Ident || Peek().kind == Tok::QuotedIdent)) {
      ++p_;
      return t_[p_++].text;
    }
    if (Cur().kind == Tok::Ident && !IsReserved(Cur().text)) return t_[p_++].text;
    return "";
  }

  std::string TableRef(Scope& s, const Scope* outer) {
    if (AcceptOp("(")) {
      if (AtWord("SELECT") || AtWord("WITH")) {
        Scope inner;
        inner.parent = outer;
        auto q = Query(outer);
        ExpectOp(")");
        ScopeTable st;
        st.alias = OptionalAlias();
        for (auto& c : q.columns) st.columns.push_back({c.name, c.type, false});
        std::string sql = "(" + q.sql + ")";
        if (!st.alias.empty()) sql += " AS " + QuoteIdent(st.alias);
        s.tables.push_back(std::move(st));
        return sql;
      }
      std::string inner = FromList(s, outer);
      ExpectOp(")");
      return "(" + inner + ")";
    }
    std::vector<std::string> parts{Name()};
    while (AcceptOp(".")) parts.push_back(Name());
    std::string link = OptionalLink();
    CheckNotSpecial();
    ScopeTable st;
    std::string sqlName;
    if (IsDual(parts)) {
      st.name = "DUAL";
      sqlName = QuoteIdent("DUAL");
      st.columns.push_back({"DUMMY", ParseDeclaredType("VARCHAR2(1)"), false});
    } else {
      const TableDef* t = ResolveTable(parts, link);
      st.name = t->name;
      st.columns = t->columns;
      sqlName = QuoteIdent(t->name);
    }
    st.alias = OptionalAlias();
    if (st.alias.empty()) st.alias = parts.back();
    std::string sql = sqlName + " AS " + QuoteIdent(st.alias);
    s.tables.push_back(std::move(st));
    return sql;
  }

  // One element of a comma-separated FROM list (with the ANSI joins that
  // follow it) and the scope tables it brought in.
  struct FromItem {
    std::string sql;
    size_t firstTable = 0, endTable = 0;
    bool ansi = false;
  };

  std::string FromList(Scope& s, const Scope* outer, std::vector<FromItem>* items = nullptr) {
    std::vector<FromItem> local;
    if (!items) items = &local;
    auto begin = [&]() {
      FromItem it;
      it.firstTable = s.tables.size();
      it.sql = TableRef(s, outer);
      it.endTable = s.tables.size();
      items->push_back(std::move(it));
    };
    begin();
    std::string sql = items->back().sql;
    for (;;) {
      if (AcceptOp(",")) {
        begin();
        sql += ", " + items->back().sql;
        continue;
      }
      std::string join;
      if (AtWord("JOIN")) join = "JOIN";
      else if (AtWord("INNER") && Peek().IsWord("JOIN")) { ++p_; join = "JOIN"; }
      else if ((AtWord("LEFT") || AtWord("RIGHT") || AtWord("FULL"))) {
        join = Cur().text + " JOIN";
        ++p_;
        AcceptWord("OUTER");
        if (!AtWord("JOIN")) Fail(905, "ORA-00905: missing keyword");
      } else if (AtWord("CROSS") && Peek().IsWord("JOIN")) { ++p_; join = "CROSS JOIN"; }
      else if (AtWord("NATURAL")) Unsupported("NATURAL JOIN");
      if (join.empty()) break;
      ++p_;  // JOIN
      std::string part = " " + join + " " + TableRef(s, outer);
      if (AcceptWord("ON")) {
        part += " ON " + Expression(s).sql;
      } else if (AcceptWord("USING")) {
        ExpectOp("(");
        std::string cols;
        for (;;) {
          cols += (cols.empty() ? "" : ", ") + QuoteIdent(Name());
          if (!AcceptOp(",")) break;
        }
        ExpectOp(")");
        part += " USING (" + cols + ")";
      }
      sql += part;
      items->back().sql += part;
      items->back().endTable = s.tables.size();
      items->back().ansi = true;
    }
    return sql;
  }

  // Whether "(+)" stands in the WHERE clause starting here (subqueries
  // included).
  bool WhereHasOuterMark() const {
    int depth = 0;
    for (size_t i = p_; i < t_.size(); ++i) {
      const Token& k = t_[i];
      if (k.kind == Tok::End || (depth == 0 && k.Is(";"))) break;
      if (k.Is("(")) ++depth;
      else if (k.Is(")")) { if (depth == 0) break; --depth; }
      else if (depth == 0 && k.kind == Tok::Ident &&
               (k.text == "GROUP" || k.text == "HAVING" || k.text == "ORDER" || k.text == "UNION" ||
                k.text == "MINUS" || k.text == "INTERSECT" || k.text == "FOR" || k.text == "CONNECT"))
        break;
      else if (k.Is("(+)")) return true;
    }
    return false;
  }

  // Oracle's "(+)" joins as LEFT JOINs: each table a condition marks is
  // joined with all the conditions that mark it as its ON clause, after the
  // tables those conditions name.
  std::string OuterJoinedFrom(const std::vector<FromItem>& items, const Scope& scope,
                              const std::vector<std::pair<std::string, std::vector<std::string>>>& onConds) {
    for (const auto& it : items)
      if (it.ansi) Fail(25156, "ORA-25156: old style outer join (+) cannot be used with ANSI joins");
    auto itemOf = [&](const std::string& alias) -> size_t {
      for (size_t i = 0; i < items.size(); ++i)
        for (size_t t = items[i].firstTable; t < items[i].endTable; ++t)
          if (scope.tables[t].alias == alias) return i;
      return items.size();
    };
    std::vector<std::string> on(items.size());
    std::vector<std::vector<size_t>> deps(items.size());
    std::vector<bool> outerItem(items.size(), false);
    for (const auto& [cond, refs] : onConds) {
      size_t target = itemOf(refs[0]);  // refs[0]: the marked table
      outerItem[target] = true;
      on[target] += (on[target].empty() ? "" : " AND ") + cond;
      for (size_t r = 1; r < refs.size(); ++r) {
        size_t d = itemOf(refs[r]);
        if (d != target && d < items.size()) deps[target].push_back(d);
      }
    }
    std::string sql;
    std::vector<bool> done(items.size(), false);
    for (size_t emitted = 0; emitted < items.size();) {
      bool progress = false;
      for (size_t i = 0; i < items.size(); ++i) {
        if (done[i]) continue;
        bool ready = true;
        for (size_t d : deps[i]) ready = ready && done[d];
        if (!ready) continue;
        if (sql.empty()) {
          if (outerItem[i]) continue;  // the first table is an inner one
          sql = items[i].sql;
        } else if (outerItem[i]) {
          sql += " LEFT JOIN " + items[i].sql + " ON " + on[i];
        } else {
          sql += ", " + items[i].sql;
        }
        done[i] = true;
        ++emitted;
        progress = true;
      }
      if (!progress) Fail(1416, "ORA-01416: two tables cannot be outer-joined to each other");
    }
    return sql;
  }

  // Finds the FROM of the current select list at parenthesis depth 0.
  size_t FindFrom() const {
    int depth = 0;
    for (size_t i = p_; i < t_.size(); ++i) {
      const Token& k = t_[i];
      if (k.kind == Tok::End) break;
      if (k.Is("(")) ++depth;
      else if (k.Is(")")) { if (depth == 0) break; --depth; }
      else if (depth == 0 && k.IsWord("FROM")) return i;
      else if (depth == 0 && k.Is(";")) break;
    }
    if (depth > 0) Fail(907, "ORA-00907: missing right parenthesis");
    Fail(923, "ORA-00923: FROM keyword not found where expected");
  }

  // A ROWNUM limit in a WHERE conjunct ("ROWNUM <= 10", "ROWNUM = 1"):
  // returns the LIMIT expression and consumes it, or "" when the conjunct is
  // something else.
  std::string RownumLimit(const Scope& s) {
    if (!AtWord("ROWNUM")) return "";
    const Token& op = Peek();
    if (!(op.Is("=") || op.Is("<") || op.Is("<="))) return "";
    size_t save = p_;
    p_ += 2;
    Expr v = Additive(s);
    if (!(AtWord("AND") || AtWord("GROUP") || AtWord("ORDER") || AtWord("UNION") || AtWord("MINUS") ||
          AtWord("INTERSECT") || AtWord("FOR") || AtWord("HAVING") || AtOp(")") || AtOp(";") ||
          Cur().kind == Tok::End)) {
      p_ = save;
      return "";
    }
    if (op.Is("=")) return "CASE WHEN " + v.sql + " >= 1 THEN 1 ELSE 0 END";
    if (op.Is("<")) return "(" + v.sql + ") - 1";
    return v.sql;
  }

  // Whether ROWNUM stands at the top level of the WHERE clause starting here.
  bool WhereHasRownum() const {
    int depth = 0;
    for (size_t i = p_; i < t_.size(); ++i) {
      const Token& k = t_[i];
      if (k.kind == Tok::End || (depth == 0 && k.Is(";"))) break;
      if (k.Is("(")) ++depth;
      else if (k.Is(")")) { if (depth == 0) break; --depth; }
      else if (depth == 0 && k.kind == Tok::Ident &&
               (k.text == "GROUP" || k.text == "HAVING" || k.text == "ORDER" || k.text == "UNION" ||
                k.text == "MINUS" || k.text == "INTERSECT" || k.text == "FOR" || k.text == "CONNECT"))
        break;
      else if (depth == 0 && k.IsWord("ROWNUM")) return true;
    }
    return false;
  }

  struct Block {
    std::string sql;
    std::vector<ResultColumn> columns;
    bool hasStar = false;
    std::string limit;
    Scope scope;
  };

  // The columns a star stands for, when the table's columns are known;
  // otherwise the block's column types are left to the database.
  static void ExpandStar(Block& b, const ScopeTable& t) {
    if (t.columns.empty()) b.hasStar = true;
    for (const auto& c : t.columns) b.columns.push_back({c.name, c.type});
  }

  void SelectBlock(Block& b, const Scope* outer) {
    // A subquery keeps its joins to itself.
    struct Isolate {
      Parser* p;
      std::vector<std::string>* m;
      std::vector<std::string>* r;
      const Scope* s;
      explicit Isolate(Parser* self) : p(self), m(self->outerMarks_), r(self->outerRefs_), s(self->outerScope_) {
        p->outerMarks_ = nullptr;
        p->outerRefs_ = nullptr;
        p->outerScope_ = nullptr;
      }
      ~Isolate() { p->outerMarks_ = m; p->outerRefs_ = r; p->outerScope_ = s; }
    } isolate(this);
    ExpectWord("SELECT");
    std::string distinct;
    if (AcceptWord("DISTINCT") || AcceptWord("UNIQUE")) distinct = "DISTINCT ";
    else AcceptWord("ALL");
    size_t listStart = p_;
    size_t fromPos = FindFrom();
    p_ = fromPos + 1;
    b.scope.parent = outer;
    std::vector<FromItem> items;
    std::string from = FromList(b.scope, outer, &items);
    std::string tail;
    bool outerJoin = false;
    if (AcceptWord("WHERE") && !WhereHasRownum() && !(outerJoin = WhereHasOuterMark())) {
      tail += " WHERE " + Expression(b.scope).sql;
    } else if (t_[p_ - 1].IsWord("WHERE")) {
      // Condition by condition: ROWNUM limits and outer-join conditions
      // leave the WHERE clause.
      std::string cond;
      std::vector<std::pair<std::string, std::vector<std::string>>> onConds;
      auto savedMarks = outerMarks_;
      auto savedRefs = outerRefs_;
      auto savedScope = outerScope_;
      std::vector<std::string> marks, refs;
      if (outerJoin) {
        outerMarks_ = &marks;
        outerRefs_ = &refs;
        outerScope_ = &b.scope;
      }
      struct Restore {
        Parser* p;
        std::vector<std::string>* m;
        std::vector<std::string>* r;
        const Scope* s;
        ~Restore() { p->outerMarks_ = m; p->outerRefs_ = r; p->outerScope_ = s; }
      } restore{this, savedMarks, savedRefs, savedScope};
      for (;;) {
        marks.clear();
        refs.clear();
        std::string lim = RownumLimit(b.scope);
        if (!lim.empty()) {
          if (!b.limit.empty()) Unsupported("more than one ROWNUM condition");
          b.limit = lim;
        } else {
          std::string c = NotExpr(b.scope).sql;
          std::vector<std::string> marked;
          for (const auto& m : marks)
            if (std::find(marked.begin(), marked.end(), m) == marked.end()) marked.push_back(m);
          if (marked.size() > 1) Fail(1468, "ORA-01468: a predicate may reference only one outer-joined table");
          if (marked.empty()) {
            cond += (cond.empty() ? "" : " AND ") + c;
          } else {
            std::vector<std::string> r{marked[0]};
            for (const auto& x : refs)
              if (std::find(r.begin(), r.end(), x) == r.end()) r.push_back(x);
            onConds.emplace_back(c, std::move(r));
          }
        }
        if (!AcceptWord("AND")) break;
      }
      if (AtWord("OR")) {
        if (outerJoin) Fail(1719, "ORA-01719: outer join operator (+) not allowed in operand of OR or IN");
        Unsupported("ROWNUM inside an OR condition");
      }
      if (!onConds.empty()) from = OuterJoinedFrom(items, b.scope, onConds);
      if (!cond.empty()) tail += " WHERE " + cond;
    }
    if (AtWord("CONNECT") || AtWord("START")) Unsupported("CONNECT BY (hierarchical query)");
    if (AcceptWord("GROUP")) {
      ExpectWord("BY");
      tail += " GROUP BY ";
      for (bool first = true;; first = false) {
        tail += (first ? "" : ", ") + Expression(b.scope).sql;
        if (!AcceptOp(",")) break;
      }
    }
    if (AcceptWord("HAVING")) tail += " HAVING " + Expression(b.scope).sql;
    size_t end = p_;
    p_ = listStart;
    std::string list;
    for (;;) {
      std::string item;
      if (AtOp("*")) {
        ++p_;
        item = "*";
        for (const auto& t : b.scope.tables) ExpandStar(b, t);
      } else if (AtName() && Peek().Is(".") && Peek(2).Is("*")) {
        std::string q = Cur().text;
        p_ += 3;
        item = QuoteIdent(q) + ".*";
        const ScopeTable* found = nullptr;
        for (const auto& t : b.scope.tables)
          if (strcasecmp(t.alias.c_str(), q.c_str()) == 0) found = &t;
        if (found) ExpandStar(b, *found);
        else b.hasStar = true;
      } else if (AtName() && Peek().Is(".") && Peek(2).kind != Tok::End && Peek(3).Is(".") && Peek(4).Is("*")) {
        std::string table = Cur().text + "." + Peek(2).text;
        std::string q = Peek(2).text;
        const ScopeTable* found = nullptr;
        for (const auto& t : b.scope.tables)
          if (t.name == table) { q = t.alias; found = &t; }
        p_ += 5;
        item = QuoteIdent(q) + ".*";
        if (found) ExpandStar(b, *found);
        else b.hasStar = true;
      } else {
        size_t from = p_;
        Expr e = Expression(b.scope);
        size_t to = p_;
        std::string alias = OptionalAlias();
        std::string label = !alias.empty() ? alias : (!e.column.empty() ? e.column : Label(from, to));
        item = e.sql + " AS " + QuoteIdent(label);
        b.columns.push_back({label, e.type});
      }
      list += (list.empty() ? "" : ", ") + item;
      if (!AcceptOp(",")) break;
    }
    if (p_ != fromPos) Fail(923, "ORA-00923: FROM keyword not found where expected");
    p_ = end;
    b.sql = "SELECT " + distinct + list + " FROM " + from + tail;
  }

public:
  QueryOut Query(const Scope* outer) {
    if (AtWord("WITH")) Unsupported("WITH (subquery factoring)");
    QueryOut out;
    Block first;
    SelectBlock(first, outer);
    out.sql = first.sql;
    out.columns = first.columns;
    out.hasStar = first.hasStar;
    std::string limit = first.limit;
    bool compound = false;
    for (;;) {
      std::string op;
      if (AtWord("UNION")) {
        ++p_;
        op = AcceptWord("ALL") ? " UNION ALL " : " UNION ";
      } else if (AcceptWord("MINUS")) {
        op = " EXCEPT ";
      } else if (AcceptWord("INTERSECT")) {
        op = " INTERSECT ";
      } else {
        break;
      }
      compound = true;
      bool paren = AcceptOp("(");
      Block next;
      SelectBlock(next, outer);
      if (paren) ExpectOp(")");
      if (!next.limit.empty() || !limit.empty()) Unsupported("ROWNUM in a compound query");
      out.sql += op + next.sql;
    }
    if (AtWord("ORDER")) out.sql += " " + OrderBy(compound ? Scope() : first.scope);
    if (!limit.empty()) out.sql += " LIMIT " + limit;
    if (AcceptWord("FOR")) {
      ExpectWord("UPDATE");
      if (AcceptWord("OF")) {
        for (;;) {
          Name();
          while (AcceptOp(".")) Name();
          if (!AcceptOp(",")) break;
        }
      }
      if (AcceptWord("NOWAIT")) {
      } else if (AcceptWord("WAIT")) {
        if (Cur().kind == Tok::Number) ++p_;
      } else if (AcceptWord("SKIP")) {
        ExpectWord("LOCKED");
      }
    }
    return out;
  }

private:
  // ---- DML ----
  static std::string Into(const Expr& e, const ColumnDef* c) {
    if (!c || e.isNull) return e.sql;
    switch (c->type.kind) {
      case SqlKind::Date: return "ora_date_in(" + e.sql + ")";
      case SqlKind::Number:
      case SqlKind::Integer: return "ora_num_in(" + e.sql + "," + std::to_string(c->type.scale) + ")";
      case SqlKind::Text:
      case SqlKind::Clob: return "ora_text_in(" + e.sql + ")";
      default: return e.sql;
    }
  }

  struct Target {
    const TableDef* table;
    std::string sql;
    Scope scope;
  };

  Target DmlTarget(bool allowAlias) {
    std::vector<std::string> parts{Name()};
    while (AcceptOp(".")) parts.push_back(Name());
    std::string link = OptionalLink();
    CheckNotSpecial();
    Target t;
    t.table = ResolveTable(parts, link);
    ScopeTable st;
    st.name = t.table->name;
    st.columns = t.table->columns;
    if (allowAlias) st.alias = OptionalAlias();
    if (st.alias.empty()) st.alias = parts.back();
    t.sql = QuoteIdent(t.table->name) + " AS " + QuoteIdent(st.alias);
    t.scope.tables.push_back(std::move(st));
    return t;
  }

  std::string ColumnName() {
    std::string n = Name();
    while (AcceptOp(".")) n = Name();  // alias.column: SQLite wants the bare name
    return n;
  }

  std::string Insert() {
    ExpectWord("INTO");
    Target t = DmlTarget(true);
    std::vector<const ColumnDef*> cols;
    std::string colSql;
    if (AtOp("(") && !(Peek().IsWord("SELECT"))) {
      ++p_;
      for (;;) {
        std::string n = ColumnName();
        const ColumnDef* c = t.table->Find(n);
        if (!c) Fail(904, "ORA-00904: \"" + n + "\": invalid identifier");
        cols.push_back(c);
        colSql += (colSql.empty() ? "" : ", ") + QuoteIdent(c->name);
        if (!AcceptOp(",")) break;
      }
      ExpectOp(")");
    } else {
      for (const auto& c : t.table->columns) cols.push_back(&c);
    }
    std::string target = QuoteIdent(t.table->name) + (colSql.empty() ? "" : " (" + colSql + ")");
    if (AcceptWord("VALUES")) {
      ExpectOp("(");
      std::string vals;
      size_t i = 0;
      Scope empty;
      for (;;) {
        Expr e = Expression(empty);
        if (i >= cols.size()) Fail(913, "ORA-00913: too many values");
        vals += (i ? ", " : "") + Into(e, cols[i]);
        ++i;
        if (!AcceptOp(",")) break;
      }
      ExpectOp(")");
      if (i < cols.size()) Fail(947, "ORA-00947: not enough values");
      if (AtWord("RETURNING")) Unsupported("RETURNING INTO");
      return "INSERT INTO " + target + " VALUES (" + vals + ")";
    }
    bool paren = AcceptOp("(");
    auto q = Query(nullptr);
    if (paren) ExpectOp(")");
    return "INSERT INTO " + target + " " + q.sql;
  }

  std::string Update() {
    Target t = DmlTarget(true);
    ExpectWord("SET");
    std::string sets;
    for (;;) {
      if (AcceptOp("(")) {
        std::string cols;
        for (;;) {
          cols += (cols.empty() ? "" : ", ") + QuoteIdent(ColumnName());
          if (!AcceptOp(",")) break;
        }
        ExpectOp(")");
        ExpectOp("=");
        ExpectOp("(");
        auto q = Query(&t.scope);
        ExpectOp(")");
        sets += (sets.empty() ? "" : ", ") + ("(" + cols + ") = (" + q.sql + ")");
      } else {
        std::string n = ColumnName();
        const ColumnDef* c = t.table->Find(n);
        if (!c) Fail(904, "ORA-00904: \"" + n + "\": invalid identifier");
        ExpectOp("=");
        Expr e = Expression(t.scope);
        sets += (sets.empty() ? "" : ", ") + QuoteIdent(c->name) + " = " + Into(e, c);
      }
      if (!AcceptOp(",")) break;
    }
    std::string sql = "UPDATE " + t.sql + " SET " + sets;
    if (AcceptWord("WHERE")) sql += " WHERE " + Expression(t.scope).sql;
    if (AtWord("RETURNING")) Unsupported("RETURNING INTO");
    return sql;
  }

  std::string Delete() {
    AcceptWord("FROM");
    Target t = DmlTarget(true);
    std::string sql = "DELETE FROM " + t.sql;
    if (AcceptWord("WHERE")) sql += " WHERE " + Expression(t.scope).sql;
    if (AtWord("RETURNING")) Unsupported("RETURNING INTO");
    return sql;
  }

  // ---- DDL ----
  // The name of a schema object a DDL statement creates or drops (on the
  // session's side of a link).
  std::string QualifiedName() {
    std::string n = Name();
    if (AcceptOp(".")) n += "." + Name();
    else n = catalog_.DefaultSchema() + "." + n;
    if (AtOp("@")) Unsupported("DDL through a database link");
    return n + LinkSuffix("");
  }

  // The SQLite declared type of an Oracle column type (kept readable so that
  // ParseDeclaredType gets the Oracle type back; the words give the right
  // SQLite affinity).
  std::string ColumnTypeText() {
    std::string word = Name();
    if (word == "DOUBLE" && AtWord("PRECISION")) ++p_;
    if (word == "LONG" && AtWord("RAW")) { ++p_; word = "BLOB"; }
    std::string args;
    if (AcceptOp("(")) {
      for (;;) {
        if (Cur().kind == Tok::Number) args += Cur().text;
        else if (AtOp("*")) args += "*";
        else Fail(902, "ORA-00902: invalid datatype");
        ++p_;
        if (AcceptWord("BYTE") || AcceptWord("CHAR")) {}
        if (AcceptOp(",")) { args += ","; continue; }
        break;
      }
      ExpectOp(")");
    }
    if (word == "VARCHAR" || word == "NVARCHAR2") word = "VARCHAR2";
    if (word == "LONG") return "LONG TEXT";
    if (word == "RAW") return "RAW BLOB";
    if (word == "TIMESTAMP") return "DATE";
    SqlType t = ParseDeclaredType(word);
    if (t.kind == SqlKind::Unknown) Fail(902, "ORA-00902: invalid datatype");
    if (word == "NUMBER" && !args.empty() && args.find(',') == std::string::npos) args += ",0";
    return word + (args.empty() ? "" : "(" + args + ")");
  }

  void SkipParenthesized() {
    ExpectOp("(");
    int depth = 1;
    while (depth > 0) {
      if (Cur().kind == Tok::End) Fail(907, "ORA-00907: missing right parenthesis");
      if (AtOp("(")) ++depth;
      if (AtOp(")")) --depth;
      ++p_;
    }
  }

  std::string ColumnList() {
    ExpectOp("(");
    std::string cols;
    for (;;) {
      cols += (cols.empty() ? "" : ", ") + QuoteIdent(Name());
      AcceptWord("ASC");
      AcceptWord("DESC");
      if (!AcceptOp(",")) break;
    }
    ExpectOp(")");
    return cols;
  }

  // Storage clauses after a table or index definition mean nothing here.
  void SkipStorage() {
    while (Cur().kind != Tok::End && !AtOp(";")) {
      if (AtOp("(")) SkipParenthesized();
      else ++p_;
    }
  }

  // The CHECK that gives a column Oracle's size errors (ORA-12899, ORA-01438).
  static std::string SizeCheck(const std::string& table, const std::string& col, const std::string& type) {
    SqlType st = ParseDeclaredType(type);
    std::string schema = table.substr(0, table.find('.'));
    std::string tableShort = table.substr(table.find('.') + 1);
    std::string q = SqlString(schema) + ", " + SqlString(tableShort) + ", " + SqlString(col);
    if (st.kind == SqlKind::Text && st.size > 0)
      return " CHECK (ora_check_length(" + QuoteIdent(col) + ", " + std::to_string(st.size) + ", " + q + "))";
    if (IsNumeric(st.kind) && st.precision > 0)
      return " CHECK (ora_check_precision(" + QuoteIdent(col) + ", " + std::to_string(st.precision) + ", " +
             std::to_string(st.scale) + "))";
    return "";
  }

  std::string CreateTable(const std::string& name) {
    ExpectOp("(");
    std::string defs;
    std::vector<std::string> tableConstraints;
    for (;;) {
      std::string constraintName;
      if (AcceptWord("CONSTRAINT")) constraintName = Name();
      if (AtWord("PRIMARY") || AtWord("UNIQUE") || AtWord("FOREIGN") || AtWord("CHECK")) {
        if (AcceptWord("PRIMARY")) {
          ExpectWord("KEY");
          tableConstraints.push_back("PRIMARY KEY (" + ColumnList() + ")");
        } else if (AcceptWord("UNIQUE")) {
          tableConstraints.push_back("UNIQUE (" + ColumnList() + ")");
        } else if (AcceptWord("FOREIGN")) {
          // Referential constraints are the host database's business; the
          // embedded one does not enforce them (tests seed single tables).
          ExpectWord("KEY");
          SkipParenthesized();
          ExpectWord("REFERENCES");
          QualifiedName();
          if (AtOp("(")) SkipParenthesized();
          if (AcceptWord("ON")) { ExpectWord("DELETE"); if (!AcceptWord("CASCADE")) { ExpectWord("SET"); ExpectWord("NULL"); } }
        } else {
          ++p_;
          SkipParenthesized();
        }
      } else {
        std::string col = Name();
        std::string type = ColumnTypeText();
        std::string def = QuoteIdent(col) + " " + type;
        for (;;) {
          if (AcceptWord("DEFAULT")) {
            Scope none;
            Expr e = Expression(none);
            if (!e.isNull) def += " DEFAULT (" + e.sql + ")";
          } else if (AcceptWord("NOT")) {
            ExpectWord("NULL");
            def += " NOT NULL";
          } else if (AcceptWord("NULL")) {
          } else if (AcceptWord("PRIMARY")) {
            ExpectWord("KEY");
            def += " PRIMARY KEY";
          } else if (AcceptWord("UNIQUE")) {
            def += " UNIQUE";
          } else if (AcceptWord("CONSTRAINT")) {
            Name();
          } else if (AcceptWord("REFERENCES")) {
            QualifiedName();
            if (AtOp("(")) SkipParenthesized();
          } else if (AcceptWord("CHECK")) {
            SkipParenthesized();
          } else {
            break;
          }
        }
        def += SizeCheck(name, col, type);
        defs += (defs.empty() ? "" : ", ") + def;
      }
      if (!AcceptOp(",")) break;
    }
    ExpectOp(")");
    SkipStorage();
    for (auto& c : tableConstraints) defs += ", " + c;
    return "CREATE TABLE " + QuoteIdent(name) + " (" + defs + ")";
  }

  std::string SequenceInsert(const std::string& name) {
    long long start = 1, inc = 1;
    auto number = [&]() -> long long {
      bool neg = AcceptOp("-");
      if (Cur().kind != Tok::Number) Fail(933, "ORA-00933: SQL command not properly ended");
      long long v = std::atoll(Cur().text.c_str());
      ++p_;
      return neg ? -v : v;
    };
    while (Cur().kind != Tok::End && !AtOp(";")) {
      if (AcceptWord("START")) { ExpectWord("WITH"); start = number(); }
      else if (AcceptWord("INCREMENT")) { ExpectWord("BY"); inc = number(); }
      else if (AcceptWord("MINVALUE") || AcceptWord("MAXVALUE") || AcceptWord("CACHE")) number();
      else if (AcceptWord("NOCACHE") || AcceptWord("NOCYCLE") || AcceptWord("NOMINVALUE") ||
               AcceptWord("NOMAXVALUE") || AcceptWord("ORDER") || AcceptWord("NOORDER")) {}
      else if (AtWord("CYCLE")) Unsupported("CYCLE sequence");
      else Fail(933, "ORA-00933: SQL command not properly ended");
    }
    return "INSERT INTO \"ORA$SEQUENCES\" (NAME, LAST_VALUE, INCREMENT_BY) VALUES (" + SqlString(name) + ", " +
           std::to_string(start - inc) + ", " + std::to_string(inc) + ")";
  }

  static std::string TypeText(const SqlType& t) {
    switch (t.kind) {
      case SqlKind::Integer: return "NUMBER(" + std::to_string(t.precision > 0 ? t.precision : 9) + ",0)";
      case SqlKind::Number:
        if (t.precision > 0) return "NUMBER(" + std::to_string(t.precision) + "," + std::to_string(std::max(t.scale, 0)) + ")";
        return "NUMBER";
      case SqlKind::Text: return "VARCHAR2(" + std::to_string(t.size > 0 ? t.size : 4000) + ")";
      case SqlKind::Date: return "DATE";
      case SqlKind::Clob: return "CLOB";
      case SqlKind::Blob: return "BLOB";
      default: return "";
    }
  }

  Translation Ddl() {
    Translation tr;
    tr.kind = StatementKind::Ddl;
    auto step = [&](std::string sql) {
      Step s;
      s.sql = std::move(sql);
      s.changesCatalog = true;
      tr.steps.push_back(std::move(s));
    };
    if (AcceptWord("CREATE")) {
      bool orReplace = false;
      if (AcceptWord("OR")) { ExpectWord("REPLACE"); orReplace = true; }
      if (AcceptWord("GLOBAL")) { ExpectWord("TEMPORARY"); }
      if (AcceptWord("TABLE")) {
        std::string name = QualifiedName();
        if (AcceptWord("AS")) Unsupported("CREATE TABLE AS SELECT");
        step(CreateTable(name));
      } else if (AcceptWord("SEQUENCE")) {
        step(SequenceInsert(QualifiedName()));
      } else if (AtWord("UNIQUE") || AtWord("INDEX")) {
        bool unique = AcceptWord("UNIQUE");
        ExpectWord("INDEX");
        std::string idx = QualifiedName();
        ExpectWord("ON");
        std::string table = QualifiedName();
        std::string cols = ColumnList();
        SkipStorage();
        step(std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " + QuoteIdent(idx) + " ON " +
             QuoteIdent(table) + " (" + cols + ")");
      } else if (AcceptWord("VIEW") || (AcceptWord("FORCE") && AcceptWord("VIEW"))) {
        std::string name = QualifiedName();
        std::vector<std::string> names;
        std::string cols;
        if (AcceptOp("(")) {
          for (;;) {
            names.push_back(Name());
            cols += (cols.empty() ? "" : ", ") + QuoteIdent(names.back());
            if (!AcceptOp(",")) break;
          }
          ExpectOp(")");
          cols = " (" + cols + ")";
        }
        ExpectWord("AS");
        auto q = Query(nullptr);
        if (AcceptWord("WITH")) { ExpectWord("READ"); ExpectWord("ONLY"); }
        if (orReplace) step("DROP VIEW IF EXISTS " + QuoteIdent(name));
        step("CREATE VIEW " + QuoteIdent(name) + cols + " AS " + q.sql);
        // SQLite keeps no type for a view's computed columns: record the
        // Oracle types we inferred, so that a date stays a date.
        step("DELETE FROM \"ORA$VIEW_COLUMNS\" WHERE VIEW_NAME = " + SqlString(name));
        if (!q.hasStar) {
          for (size_t i = 0; i < q.columns.size(); ++i) {
            std::string type = TypeText(q.columns[i].type);
            if (type.empty()) continue;
            std::string col = i < names.size() ? names[i] : q.columns[i].name;
            step("INSERT INTO \"ORA$VIEW_COLUMNS\" VALUES (" + SqlString(name) + ", " + SqlString(col) + ", " +
                 SqlString(type) + ")");
          }
        }
      } else {
        Unsupported("CREATE " + Cur().text);
      }
    } else if (AcceptWord("DROP")) {
      if (AcceptWord("TABLE")) {
        std::string name = QualifiedName();
        AcceptWord("CASCADE");
        AcceptWord("CONSTRAINTS");
        AcceptWord("PURGE");
        step("DROP TABLE " + QuoteIdent(name));
      } else if (AcceptWord("VIEW")) {
        std::string name = QualifiedName();
        step("DROP VIEW " + QuoteIdent(name));
        step("DELETE FROM \"ORA$VIEW_COLUMNS\" WHERE VIEW_NAME = " + SqlString(name));
      } else if (AcceptWord("INDEX")) {
        step("DROP INDEX " + QuoteIdent(QualifiedName()));
      } else if (AcceptWord("SEQUENCE")) {
        step("DELETE FROM \"ORA$SEQUENCES\" WHERE NAME = " + SqlString(QualifiedName()));
      } else {
        Unsupported("DROP " + Cur().text);
      }
    } else if (AcceptWord("TRUNCATE")) {
      ExpectWord("TABLE");
      std::vector<std::string> parts{Name()};
      while (AcceptOp(".")) parts.push_back(Name());
      step("DELETE FROM " + QuoteIdent(ResolveTable(parts)->name));
    } else if (AcceptWord("ALTER")) {
      ExpectWord("TABLE");
      std::string name = QualifiedName();
      if (!AcceptWord("ADD")) Unsupported("ALTER TABLE " + Cur().text);
      bool paren = AcceptOp("(");
      for (;;) {
        std::string col = Name();
        std::string type = ColumnTypeText();
        std::string def = QuoteIdent(col) + " " + type;
        if (AcceptWord("DEFAULT")) {
          Scope none;
          Expr e = Expression(none);
          if (!e.isNull) def += " DEFAULT (" + e.sql + ")";
        }
        if (AcceptWord("NOT")) { ExpectWord("NULL"); def += " NOT NULL"; }
        def += SizeCheck(name, col, type);
        step("ALTER TABLE " + QuoteIdent(name) + " ADD COLUMN " + def);
        if (!paren || !AcceptOp(",")) break;
      }
      if (paren) ExpectOp(")");
    } else {
      Unsupported(Cur().text);
    }
    return tr;
  }

  std::string Dml() {
    if (AcceptWord("INSERT")) return Insert();
    if (AcceptWord("UPDATE")) return Update();
    if (AcceptWord("DELETE")) return Delete();
    if (AtWord("MERGE")) Unsupported("MERGE");
    Fail(900, "ORA-00900: invalid SQL statement");
  }

  void ExpectEnd() {
    AcceptOp(";");
    if (Cur().kind != Tok::End) {
      CheckNotSpecial();
      Fail(933, "ORA-00933: SQL command not properly ended");
    }
  }

public:
  Translation Run() {
    Translation tr;
    if (Cur().kind == Tok::End) Fail(900, "ORA-00900: invalid SQL statement");
    if (AtWord("SELECT") || AtWord("WITH") || AtOp("(")) {
      bool paren = AcceptOp("(");
      auto q = Query(nullptr);
      if (paren) ExpectOp(")");
      ExpectEnd();
      tr.kind = StatementKind::Query;
      Step s;
      s.sql = q.sql;
      tr.steps.push_back(std::move(s));
      tr.columns = q.columns;
      tr.hasStar = q.hasStar;
      if (q.hasStar) tr.columns.clear();
      return tr;
    }
    if (AtWord("INSERT") || AtWord("UPDATE") || AtWord("DELETE") || AtWord("MERGE")) {
      tr.kind = StatementKind::Dml;
      Step s;
      s.sql = Dml();
      ExpectEnd();
      tr.steps.push_back(std::move(s));
      return tr;
    }
    if (AtWord("CREATE") || AtWord("DROP") || AtWord("TRUNCATE") || AtWord("ALTER")) {
      if (AtWord("ALTER") && Peek().IsWord("SESSION")) Unsupported("ALTER SESSION");
      Translation d = Ddl();
      ExpectEnd();
      return d;
    }
    if (AcceptWord("COMMIT")) {
      AcceptWord("WORK");
      ExpectEnd();
      tr.kind = StatementKind::Commit;
      return tr;
    }
    if (AcceptWord("ROLLBACK")) {
      AcceptWord("WORK");
      if (AtWord("TO")) Unsupported("ROLLBACK TO SAVEPOINT");
      ExpectEnd();
      tr.kind = StatementKind::Rollback;
      return tr;
    }
    if (AtWord("SET") && Peek().IsWord("ROLE")) {
      // The embedded database has one user and no roles: enabling the
      // application role has nothing to do.
      while (Cur().kind != Tok::End) ++p_;
      tr.kind = StatementKind::NoOp;
      return tr;
    }
    if (AtWord("SAVEPOINT") || AtWord("LOCK") || AtWord("GRANT") || AtWord("REVOKE") || AtWord("COMMENT") ||
        AtWord("EXPLAIN") || AtWord("CALL") || AtWord("EXEC") || AtWord("EXECUTE"))
      Unsupported(Cur().text);
    Fail(900, "ORA-00900: invalid SQL statement");
  }
};

}  // namespace

Translation Catalog::CheckStatement(const std::string& sql) { return Translate(sql, *this); }

Translation Translate(const std::string& oracleSql, Catalog& catalog) {
  std::vector<Token> tokens = Tokenize(oracleSql);
  if (tokens[0].IsWord("BEGIN") || tokens[0].IsWord("DECLARE")) {
    Translation tr;
    tr.kind = StatementKind::Block;
    tr.program = plsql::Parse(oracleSql, catalog);
    return tr;
  }
  std::vector<std::string> binds;
  Parser parser(std::move(tokens), catalog, binds);
  Translation tr = parser.Run();
  tr.bindNames = std::move(binds);
  return tr;
}

}  // namespace db::oracle
