// This file holds the translation of function calls: Oracle's built-in
// functions (a table of the plain ones, and DECODE, TRIM, EXTRACT, TO_CHAR,
// TRUNC and ROUND, whose translation depends on their arguments), aggregates
// and analytic functions with OVER, and the host database's package
// functions. The ora_* functions they become: platform/db/oracle/Functions.h.
#include "platform/db/oracle/TranslatorParser.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/core/Text.h"

namespace db::oracle::translator {

namespace {

// Turns one parsed call into an Expr that carries SQLite text and the inferred Oracle type.
// BuiltinCall reads tokens through the parser's shared cursor p_, so each branch must consume its
// call up to the closing parenthesis before it returns. DECODE, TRIM and EXTRACT have their own
// branches. Other names are looked up in kFunctions, their arguments are parsed, counted and
// adapted by ArgumentSql, and the result type follows from the table row. TO_CHAR, TRUNC and ROUND
// share the argument parsing but choose their target by the first argument's type.
enum class RT { Number, Text, Date, Arg1, Arg2, Integer };
// What each argument takes, one letter per argument, the last one repeated:
// T text (a date becomes its NLS text), N number (a date is refused),
// D date (a number is refused), * anything.
struct FnInfo {
  // Compared exactly, case included, so a row must be spelled the way the parser delivers names:
  // in capitals.
  const char* oracle;
  const char* sqlite;
  int minArgs, maxArgs;  // maxArgs -1: any
  // Arg1 means the first argument whose type is known, not strictly the first one; see the switch
  // at the end of BuiltinCall.
  RT result;
  // Also set for the ranking functions. It selects the parsing that accepts DISTINCT, ALL and
  // COUNT(*), and together with maxArgs 0 it makes an OVER clause compulsory.
  bool aggregate;
  // Must hold at least one letter, because BuiltinCall indexes it with its length minus one.
  const char* args;
};

// MIN and MAX stop at one argument, which matters because SQLite's min and max with several
// arguments are scalar functions, not aggregates. GREATEST and LEAST therefore go to functions of
// their own.
const FnInfo kFunctions[] = {
    {"NVL", "coalesce", 2, 2, RT::Arg1, false, "*"},
    {"NVL2", "ora_nvl2", 3, 3, RT::Arg2, false, "*"},
    {"COALESCE", "coalesce", 2, -1, RT::Arg1, false, "*"},
    {"NULLIF", "nullif", 2, 2, RT::Arg1, false, "*"},
    {"TO_DATE", "ora_to_date", 1, 3, RT::Date, false, "*T"},
    {"TO_NUMBER", "ora_to_number", 1, 3, RT::Number, false, "T"},
    {"TO_CLOB", "ora_text_in", 1, 1, RT::Text, false, "T"},
    {"LPAD", "ora_lpad", 2, 3, RT::Text, false, "TNT"},
    {"RPAD", "ora_rpad", 2, 3, RT::Text, false, "TNT"},
    {"SUBSTR", "ora_substr", 2, 3, RT::Text, false, "TN"},
    {"INSTR", "ora_instr", 2, 4, RT::Number, false, "TTN"},
    {"LENGTH", "ora_length", 1, 1, RT::Number, false, "T"},
    {"UPPER", "ora_upper", 1, 1, RT::Text, false, "T"},
    {"LOWER", "ora_lower", 1, 1, RT::Text, false, "T"},
    {"INITCAP", "ora_initcap", 1, 1, RT::Text, false, "T"},
    {"LTRIM", "ora_ltrim", 1, 2, RT::Text, false, "T"},
    {"RTRIM", "ora_rtrim", 1, 2, RT::Text, false, "T"},
    {"REPLACE", "ora_replace", 2, 3, RT::Text, false, "T"},
    {"CONCAT", "ora_concat", 2, 2, RT::Text, false, "T"},
    {"TRANSLATE", "ora_translate", 3, 3, RT::Text, false, "T"},
    {"CHR", "ora_chr", 1, 1, RT::Text, false, "N"},
    {"ASCII", "ora_ascii", 1, 1, RT::Number, false, "T"},
    {"ADD_MONTHS", "ora_add_months", 2, 2, RT::Date, false, "DN"},
    {"LAST_DAY", "ora_last_day", 1, 1, RT::Date, false, "D"},
    {"MONTHS_BETWEEN", "ora_months_between", 2, 2, RT::Number, false, "D"},
    {"GREATEST", "ora_greatest", 1, -1, RT::Arg1, false, "*"},
    {"LEAST", "ora_least", 1, -1, RT::Arg1, false, "*"},
    {"MOD", "ora_mod", 2, 2, RT::Number, false, "N"},
    {"FLOOR", "ora_floor", 1, 1, RT::Number, false, "N"},
    {"CEIL", "ora_ceil", 1, 1, RT::Number, false, "N"},
    {"ABS", "ora_abs", 1, 1, RT::Arg1, false, "N"},
    {"SIGN", "ora_sign", 1, 1, RT::Number, false, "N"},
    {"POWER", "ora_power", 2, 2, RT::Number, false, "N"},
    {"SQRT", "ora_sqrt", 1, 1, RT::Number, false, "N"},
    {"COUNT", "count", 1, 1, RT::Number, true, "*"},
    {"SUM", "sum", 1, 1, RT::Number, true, "N"},
    {"AVG", "avg", 1, 1, RT::Number, true, "N"},
    {"MIN", "min", 1, 1, RT::Arg1, true, "*"},
    {"MAX", "max", 1, 1, RT::Arg1, true, "*"},
    {"ROW_NUMBER", "row_number", 0, 0, RT::Number, true, "*"},
    {"RANK", "rank", 0, 0, RT::Number, true, "*"},
    {"DENSE_RANK", "dense_rank", 0, 0, RT::Number, true, "*"},
};

// Returns a pointer into the static table, so it stays valid for the whole run; null means the
// name has no row, which is also the case for TO_CHAR, TRUNC and ROUND.
const FnInfo* FindFunction(const std::string& name) {
  for (const auto& f : kFunctions)
    if (name == f.oracle) return &f;
  return nullptr;
}

// Oracle's other built-in functions: named as not supported here rather
// than as unknown names.
const char* kOtherFunctions[] = {
    "ACOS", "ASIN", "ATAN", "ATAN2", "BFILENAME", "BIN_TO_NUM", "BITAND", "CARDINALITY", "CAST", "COLLECT",
    "COMPOSE", "CONVERT", "CORR", "COS", "COSH", "COVAR_POP", "COVAR_SAMP", "CUME_DIST", "CURRENT_TIMESTAMP",
    "DBTIMEZONE", "DECOMPOSE", "DEREF", "DUMP", "EMPTY_BLOB", "EMPTY_CLOB", "EXP", "FIRST_VALUE", "FROM_TZ",
    "GROUP_ID", "GROUPING", "GROUPING_ID", "ROLLUP", "CUBE", "HEXTORAW", "INSTRB", "INSTRC", "LAG", "LAST_VALUE", "LEAD",
    "LENGTHB", "LENGTHC", "LISTAGG", "LN", "LNNVL", "LOCALTIMESTAMP", "LOG", "MEDIAN", "NANVL", "NCHR",
    "NEW_TIME", "NEXT_DAY", "NLS_CHARSET_ID", "NLS_INITCAP", "NLS_LOWER", "NLS_UPPER", "NLSSORT", "NTH_VALUE",
    "NTILE", "NUMTODSINTERVAL", "NUMTOYMINTERVAL", "ORA_HASH", "PERCENT_RANK", "PERCENTILE_CONT",
    "PERCENTILE_DISC", "RATIO_TO_REPORT", "RAWTOHEX", "REF", "REGEXP_COUNT", "REGEXP_INSTR", "REGEXP_LIKE",
    "REGEXP_REPLACE", "REGEXP_SUBSTR", "REMAINDER", "REVERSE", "ROWIDTOCHAR", "SESSIONTIMEZONE",
    "SIN", "SINH", "SOUNDEX", "STANDARD_HASH", "STATS_MODE", "STDDEV", "STDDEV_POP", "STDDEV_SAMP",
    "SUBSTRB", "SUBSTRC", "SYS_CONTEXT", "SYS_EXTRACT_UTC", "SYS_GUID", "SYS_CONNECT_BY_PATH", "SYSTIMESTAMP",
    "TAN", "TANH", "TO_BINARY_DOUBLE", "TO_BINARY_FLOAT", "TO_BLOB", "TO_DSINTERVAL", "TO_LOB", "TO_MULTI_BYTE",
    "TO_NCHAR", "TO_NCLOB", "TO_SINGLE_BYTE", "TO_TIMESTAMP", "TO_TIMESTAMP_TZ", "TO_YMINTERVAL", "TREAT",
    "TZ_OFFSET", "UID", "UNISTR", "USERENV", "VAR_POP", "VAR_SAMP", "VARIANCE", "VSIZE", "WIDTH_BUCKET",
    "WM_CONCAT", "XMLAGG", "XMLELEMENT", "XMLFOREST", "XMLTYPE", "ROUND_TIES_TO_EVEN", "JSON_VALUE",
    "JSON_QUERY", "JSON_OBJECT", "JSON_ARRAYAGG", "JSON_OBJECTAGG", "CHARTOROWID",
    "NCHAR_CS"};

// Only decides which error a name gets. BuiltinCall asks after FindFunction has found nothing, so
// a name that gains a row in kFunctions is translated even if it stays in this list.
bool IsOtherFunction(const std::string& name) {
  for (const char* f : kOtherFunctions)
    if (name == f) return true;
  return false;
}

// An argument as the function's letter wants it (see FnInfo).
std::string ArgumentSql(const Expr& a, char want) {
  // Only the pairs tested below are changed or refused. Any other family, an unknown one included,
  // passes through as it is, so a text given to a D argument reaches the ora_* function
  // unconverted.
  Fam f = Parser::FamilyOf(a);
  if (want == 'T' && f == Fam::Date) return "ora_date_text(" + a.sql + ")";
  if (want == 'N' && f == Fam::Date) Parser::Inconsistent(Fam::Number, Fam::Date);
  if (want == 'D' && f == Fam::Number) Parser::Inconsistent(Fam::Date, Fam::Number);
  return a.sql;
}

}  // namespace

// Tries the name as written first and then under the default schema, so PKG.F is looked up as
// PKG.F and next as SCHEMA.PKG.F. The name that matched is returned, and an empty string tells the
// caller that neither form is a host function or procedure.
std::string Parser::QualifiedFunctionName(const std::vector<std::string>& parts) const {
  std::string name;
  for (const auto& p : parts) name += (name.empty() ? "" : ".") + p;
  if (catalog_.IsHostFunction(name) || catalog_.IsHostProcedure(name)) return name;
  std::string withSchema = catalog_.DefaultSchema() + "." + name;
  if (catalog_.IsHostFunction(withSchema) || catalog_.IsHostProcedure(withSchema)) return withSchema;
  return "";
}

// Reads the parenthesized list from the cursor and leaves the cursor after the closing
// parenthesis. An empty pair gives an empty vector; the count is left to the caller to check.
std::vector<Expr> Parser::Arguments(const Scope& s) {
  std::vector<Expr> args;
  ExpectOp("(");
  if (AcceptOp(")")) return args;
  for (;;) {
    // This must be tested before Expression, which would otherwise take the argument's name as the
    // start of a value.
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
    if (args.size() > 255) Fail(939, "ORA-00939: too many arguments for function");
    // The value and each search value compare as the type of the first
    // search value; the result has the type of the first result (a text
    // when that is a text or NULL).
    Fam cmp = FamilyOf(args[1]);
    // A first search value of NULL has no type of its own, so the type of the compared value
    // decides instead.
    if (cmp == Fam::None) cmp = FamilyOf(args[0]);
    Fam res = FamilyOf(args[2]);
    if (res == Fam::None) res = Fam::Text;
    std::string sql = "CASE";
    size_t i = 1;
    // Walks the pairs of search value and result. With 4 arguments, i = 1 handles arguments 1 and
    // 2, then i = 3 stops the loop and argument 3 is left over as the default. With 3 arguments
    // nothing is left, no ELSE is written and CASE yields NULL.
    for (; i + 1 < args.size(); i += 2) {
      std::string when;
      // The comparison uses IS and not = because DECODE treats two NULLs as equal, while = would
      // never match them. When the family is unknown, ora_same makes the comparison at run time.
      if (cmp == Fam::Number || cmp == Fam::Text || cmp == Fam::Date)
        when = ConvertTo(args[0], cmp) + " IS " + ConvertTo(args[i], cmp);
      else if (cmp == Fam::Unknown)
        when = "ora_same(" + args[0].sql + ", " + args[i].sql + ")";
      else
        when = args[0].sql + " IS " + args[i].sql;
      sql += " WHEN " + when + " THEN " + ConvertTo(args[i + 1], res);
    }
    if (i < args.size()) sql += " ELSE " + ConvertTo(args[i], res);
    e.sql = sql + " END";
    switch (res) {
      case Fam::Number: e.type = Kind(SqlKind::Number); break;
      case Fam::Text: e.type = Kind(SqlKind::Text); break;
      case Fam::Date: e.type = Kind(SqlKind::Date); break;
      default: e.type = args[2].type; break;
    }
    // Results that are all text literals (or NULL) give a text as long as
    // the longest, as Oracle types it, whatever the rows hold.
    if (res == Fam::Text) {
      // For DECODE(s, 'A', 'Yes', 'B', 'Never', 'No') the results measure 3, 5 and 2, so the size
      // is 5. NULL results are skipped, and one result that is not a literal leaves the size
      // unset, since its length is not known here.
      int tamanho = 0;
      bool literais = true;
      auto mede = [&](const Expr& r) {
        if (r.isNull) return;
        if (!r.isText) literais = false;
        tamanho = std::max(tamanho, static_cast<int>(core::Length(r.text)));
      };
      for (size_t r = 2; r < args.size(); r += 2) mede(args[r]);
      // An even count means a default is present, at the last odd index, which the loop above
      // steps over.
      if (args.size() % 2 == 0) mede(args.back());  // the default
      if (literais && tamanho > 0) e.type.size = tamanho;
    }
    return e;
  }
  if (name == "TRIM") {
    ExpectOp("(");
    std::string mode = "B";
    if (AcceptWord("LEADING")) mode = "L";
    else if (AcceptWord("TRAILING")) mode = "T";
    else AcceptWord("BOTH");
    // Looks back at the token just consumed. Without a mode word it is the opening parenthesis, so
    // BOTH written out can be told from the default, though both give mode B.
    bool modeGiven = t_[p_ - 1].IsWord("LEADING") || t_[p_ - 1].IsWord("TRAILING") || t_[p_ - 1].IsWord("BOTH");
    Expr set, src;
    bool hasSet = false;
    if (AcceptWord("FROM")) {
      src = Expression(s);
    } else {
      // Whether this expression is the trim character or the source is known only once the next
      // token is seen: FROM makes it the character.
      Expr first = Expression(s);
      if (AcceptWord("FROM")) {
        set = first;
        hasSet = true;
        src = Expression(s);
      } else {
        // A mode word requires FROM, so TRIM(LEADING x) is an error while TRIM(x) is accepted.
        if (modeGiven) Fail(907, "ORA-00907: missing right parenthesis");
        src = first;
      }
    }
    ExpectOp(")");
    if (hasSet) {
      // The trim character is one character (ORA-30001 otherwise).
      if (set.isText && core::Length(core::StringReplace(set.sql.substr(1, set.sql.size() - 2), "''", "'")) != 1)
        Fail(30001, "ORA-30001: trim set should have only one character");
      e.sql = "ora_trim_char(" + ArgumentSql(src, 'T') + ", " + ArgumentSql(set, 'T') + ", '" + mode + "')";
    } else {
      // Without a trim character the mode picks the function, so TRIM(LEADING FROM x) becomes
      // ora_ltrim(x).
      std::string fn = mode == "L" ? "ora_ltrim" : mode == "T" ? "ora_rtrim" : "ora_trim";
      e.sql = fn + "(" + ArgumentSql(src, 'T') + ")";
    }
    e.type = Kind(SqlKind::Text);
    return e;
  }
  if (name == "EXTRACT") {
    ExpectOp("(");
    std::string part = Name();
    // The part is a keyword, not an expression, so it is checked here and passed on as a text
    // literal.
    if (part != "YEAR" && part != "MONTH" && part != "DAY" && part != "HOUR" && part != "MINUTE" && part != "SECOND") {
      if (part.rfind("TIMEZONE", 0) == 0) Unsupported("EXTRACT(" + part + ")");
      Fail(907, "ORA-00907: missing right parenthesis");
    }
    ExpectWord("FROM");
    Expr src = Expression(s);
    ExpectOp(")");
    e.sql = "ora_extract(" + SqlString(part) + ", " + ArgumentSql(src, 'D') + ")";
    e.type = Kind(SqlKind::Number);
    return e;
  }
  if (name == "CAST") Unsupported("CAST");
  const FnInfo* f = FindFunction(name);
  // These three have no row in kFunctions, so f is null for them. They must return before the code
  // further down that reads f.
  bool isDateFn = name == "TO_CHAR" || name == "TRUNC" || name == "ROUND";
  if (!f && !isDateFn) {
    if (IsOtherFunction(name)) Unsupported("function " + name);
    Fail(904, "ORA-00904: \"" + name + "\": invalid identifier");
  }
  std::vector<Expr> args;
  std::string distinct;
  // Aggregates parse their own parentheses because Arguments knows neither DISTINCT nor the star
  // of COUNT(*).
  if (f && f->aggregate) {
    ExpectOp("(");
    if (AcceptWord("DISTINCT") || AcceptWord("UNIQUE")) distinct = "DISTINCT ";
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
    if (AtWord("KEEP") || AtWord("WITHIN")) Unsupported(Cur().text + " clause of " + name);
  } else {
    args = Arguments(s);
  }
  // A negative maximum means no upper limit; it is tested first because the cast to size_t would
  // turn -1 into a huge number.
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
    // The letter T turns only dates into text, so the 2 of ROUND(x, 2) still arrives as a number.
    for (size_t i = 1; i < args.size(); ++i) e.sql += ", " + ArgumentSql(args[i], 'T');
    e.sql += ")";
    return e;
  }
  checkCount(static_cast<size_t>(f->minArgs), f->maxArgs);
  std::vector<std::string> sql(args.size());
  for (size_t i = 0; i < args.size(); ++i) {
    // Repeats the last letter for further arguments. INSTR has "TTN", so its fourth argument has i
    // = 3, k = 2 and is taken as a number.
    size_t k = std::min(i, std::strlen(f->args) - 1);
    sql[i] = args[i].sql == "*" ? "*" : ArgumentSql(args[i], f->args[k]);
  }
  // Functions whose arguments take one type from the first (or, for
  // NVL2, the second) of them, converted as Oracle converts them.
  if (name == "NVL" || name == "NVL2" || name == "GREATEST" || name == "LEAST") {
    // The argument that sets the type keeps its own sql and only later ones are converted. For
    // NVL2 that is the second, so the tested first argument stays as it was.
    size_t first = name == "NVL2" ? 1 : 0;
    Fam to = FamilyOf(args[first]);
    for (size_t i = first + 1; i < args.size(); ++i) sql[i] = ConvertTo(args[i], to);
  } else if (name == "COALESCE" || name == "NULLIF") {
    std::vector<const Expr*> all;
    for (const auto& a : args) all.push_back(&a);
    CommonFamily(all);
  } else if (name == "SUM" || name == "AVG") {
    // SQLite would read '12a' as 12.
    if (FamilyOf(args[0]) == Fam::Text || FamilyOf(args[0]) == Fam::Unknown) sql[0] = "ora_num(" + sql[0] + ")";
  } else if (name == "TO_DATE" && FamilyOf(args[0]) == Fam::Number) {
    sql[0] = "ora_text_in(" + sql[0] + ")";  // TO_DATE(2461115, 'J')
  }
  e.sql = std::string(f->sqlite) + "(" + distinct;
  for (size_t i = 0; i < sql.size(); ++i) e.sql += (i ? ", " : "") + sql[i];
  e.sql += ")";
  switch (f->result) {
    case RT::Number: e.type = Kind(SqlKind::Number); break;
    case RT::Integer: e.type = Kind(SqlKind::Integer); break;
    case RT::Text: e.type = Kind(SqlKind::Text); break;
    case RT::Date: e.type = Kind(SqlKind::Date); break;
    case RT::Arg1:
      // Skips arguments of unknown type, so a NULL or untyped first argument does not hide the
      // type of a later one.
      for (auto& a : args)
        if (a.type.kind != SqlKind::Unknown) { e.type = a.type; break; }
      // The result can be a value other than the argument that gave the type, so its narrower
      // numeric type and its text length would be too strict. MIN and MAX return one of their
      // argument's own values and keep the numeric type.
      if (IsNumeric(e.type.kind) && name != "MIN" && name != "MAX") e.type = Kind(SqlKind::Number);
      if (e.type.kind == SqlKind::Text) e.type.size = 0;
      break;
    case RT::Arg2: e.type = args.size() > 1 ? args[1].type : SqlType(); break;
  }
  // The clause is appended after the call, so SUM(a) OVER (PARTITION BY b) becomes sum(a) OVER
  // (PARTITION BY b), with the type already set above.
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
    // The word is only looked at, not consumed, because OrderBy is handed the whole clause.
    if (AtWord("ORDER")) over += " " + OrderBy(s);
    if (AtWord("ROWS") || AtWord("RANGE")) Unsupported("window frame " + Cur().text);
    ExpectOp(")");
    e.sql += over + ")";
  } else if (f->aggregate && f->maxArgs == 0) {
    Fail(30484, "ORA-30484: missing OVER window clause for this function");
  }
  return e;
}

}  // namespace db::oracle::translator
