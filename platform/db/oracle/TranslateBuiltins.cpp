// This file holds the translation of function calls: Oracle's built-in
// functions (a table of the plain ones, and DECODE, TRIM, EXTRACT, TO_CHAR,
// TRUNC and ROUND, whose translation depends on their arguments), aggregates
// and analytic functions with OVER, and the host database's package
// functions. The ora_* functions they become: platform/db/oracle/Functions.h.
#include "platform/db/oracle/TranslatorParser.h"

#include <cctype>

namespace db::oracle::translator {

namespace {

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

}  // namespace

std::string Parser::QualifiedFunctionName(const std::vector<std::string>& parts) const {
  std::string name;
  for (const auto& p : parts) name += (name.empty() ? "" : ".") + p;
  if (catalog_.IsHostFunction(name) || catalog_.IsHostProcedure(name)) return name;
  std::string withSchema = catalog_.DefaultSchema() + "." + name;
  if (catalog_.IsHostFunction(withSchema) || catalog_.IsHostProcedure(withSchema)) return withSchema;
  return "";
}

std::vector<Expr> Parser::Arguments(const Scope& s) {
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

Expr Parser::BuiltinCall(const Scope& s, const std::string& name) {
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

}  // namespace db::oracle::translator
