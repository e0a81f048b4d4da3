// Oracle's functions as SQLite functions: each one reads its arguments as
// the host's database would, hands them to the engines of Functions.cpp and
// gives SQLite the result or the ORA error.
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <ctime>

#include "platform/core/DateTime.h"
#include "platform/core/Text.h"
#include "platform/db/Backend.h"
#include "platform/db/oracle/DateMath.h"
#include "platform/db/oracle/Functions.h"
#include "platform/db/oracle/Translator.h"

namespace db::oracle {

namespace {

// Raises through RaiseOra and does not come back, so a line such as "if (b == 0) Ora(...)" needs
// no return after it. Wrap turns the exception into the statement's error.
[[noreturn]] void Ora(int code, const std::string& text) { RaiseOra(code, text); }
[[noreturn]] void NotSupported(const std::string& what) { RaiseNotSupported(what); }

// The pointer is the one RegisterFunctions gave SQLite as user data, shared by all functions of
// the connection. State kept in it, such as rowStates, lasts from call to call.
SessionContext* Ctx(sqlite3_context* c) { return static_cast<SessionContext*>(sqlite3_user_data(c)); }

// Tests for SQL NULL alone. An empty text is not NULL here; ResultText is what keeps the functions
// from producing one.
bool IsNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }
// Dates travel as SQLite numbers too (days, with the time as the fraction), so a true answer can
// also mean "this is already a date".
bool IsNum(sqlite3_value* v) {
  int t = sqlite3_value_type(v);
  return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

// Reads a value as Oracle text. NULL becomes "", which callers can't tell from an empty text, so
// those to whom NULL matters must test IsNull first.
std::string TextOf(sqlite3_value* v, const Nls& nls) {
  switch (sqlite3_value_type(v)) {
    // Integers bypass NumberText, so all 64 bits keep their digits instead of passing through a
    // double.
    case SQLITE_INTEGER: return std::to_string(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return NumberText(sqlite3_value_double(v), nls);
    case SQLITE_NULL: return "";
    default: {
      // The text is fetched before its size is asked for: fetching may convert the value, and the
      // byte count must belong to the converted form. Using the count also keeps any embedded NUL.
      const unsigned char* s = sqlite3_value_text(v);
      return s ? std::string(reinterpret_cast<const char*>(s), static_cast<size_t>(sqlite3_value_bytes(v))) : "";
    }
  }
}

// Numbers are read directly; anything else goes through TextOf and ParseNumber with the session's
// settings and no model. NULL would arrive there as "", so callers rule it out beforehand.
double NumOf(sqlite3_value* v, const Nls& nls) {
  if (IsNum(v)) return sqlite3_value_double(v);
  return ParseNumber(TextOf(v, nls), "", nls);
}

// The common exit of the text functions. SQLITE_TRANSIENT makes SQLite copy the bytes, which is
// needed because s is often a temporary that dies on return.
void ResultText(sqlite3_context* c, const std::string& s) {
  if (s.empty()) sqlite3_result_null(c);  // Oracle: '' is NULL
  else sqlite3_result_text(c, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

void ResultNumber(sqlite3_context* c, double v) {
  // Whole results go back as integers, so 6 / 2 shows as 3 and not 3.0. The bound lies below 2^53
  // (about 9.007e15), where a double still holds each whole number exactly; larger values,
  // fractions and infinities stay doubles.
  if (v == std::floor(v) && std::fabs(v) < 9.0e15) sqlite3_result_int64(c, static_cast<sqlite3_int64>(v));
  else sqlite3_result_double(c, v);
}

// Gives SQLite a result of the host's callback, choosing the storage class from the variant's
// type. Null and empty variants both become NULL, in line with ResultText.
void ResultVariant(sqlite3_context* c, const core::Variant& v, const Nls& nls) {
  if (v.IsNullOrEmpty()) { sqlite3_result_null(c); return; }
  switch (v.VarType()) {
    case core::varBoolean: sqlite3_result_int(c, v.AsBoolean() ? 1 : 0); return;
    case core::varSmallint: case core::varInteger: case core::varShortInt: case core::varByte:
    case core::varWord: case core::varLongWord: case core::varInt64:
      sqlite3_result_int64(c, v.AsInt64()); return;
    // Dates join the floating types: the functions here expect a date as a day number, so it must
    // not be sent as text.
    case core::varDouble: case core::varSingle: case core::varCurrency: case core::varDate:
      sqlite3_result_double(c, v.AsFloat()); return;
    case core::varBytes:
      sqlite3_result_blob(c, v.RawText().data(), static_cast<int>(v.RawText().size()), SQLITE_TRANSIENT); return;
    default: ResultText(c, v.AsString()); return;
  }
  (void)nls;
}

// The way in for Host's arguments. The storage class picks the variant type; a date therefore
// arrives as a plain double, since SQLite has nothing that marks it as a date.
core::Variant VariantOf(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: {
      sqlite3_int64 i = sqlite3_value_int64(v);
      // Small integers become int variants and the rest int64, so 3000000000 keeps its value
      // instead of being cut to 32 bits.
      if (i >= INT32_MIN && i <= INT32_MAX) return core::Variant(static_cast<int>(i));
      return core::Variant(static_cast<int64_t>(i));
    }
    case SQLITE_FLOAT: return core::Variant(sqlite3_value_double(v));
    case SQLITE_NULL: return core::Variant::Null();
    case SQLITE_BLOB:
      return core::Variant::FromBytes(std::string(static_cast<const char*>(sqlite3_value_blob(v)),
                                                  static_cast<size_t>(sqlite3_value_bytes(v))));
    default:
      return core::Variant(std::string(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                       static_cast<size_t>(sqlite3_value_bytes(v))));
  }
}

// The usual Oracle rule, a NULL argument gives a NULL result, tested before any conversion.
// Functions that treat NULL otherwise (Concat, Nvl2, Replace, Host) don't call it.
bool AnyNull(int argc, sqlite3_value** argv) {
  for (int i = 0; i < argc; ++i)
    if (IsNull(argv[i])) return true;
  return false;
}

using Body = void (*)(sqlite3_context*, int, sqlite3_value**, SessionContext&);

// Turns a body into the plain callback SQLite wants. The body is a template argument because a C
// function pointer can carry no state; the session comes from the user data.
template <Body B>
void Wrap(sqlite3_context* c, int argc, sqlite3_value** argv) {
  // A C++ exception must not unwind through SQLite's C frames, so it stops here and its message
  // becomes the statement's error. A body may throw at any point, provided it throws something
  // derived from std::exception.
  try {
    B(c, argc, argv, *Ctx(c));
  } catch (const std::exception& e) {
    sqlite3_result_error(c, e.what(), -1);
  }
}

// The signature Wrap expects. Bodies can use c, argc, argv and s by these names, and "return
// sqlite3_result_...(c)" is legal in them because both sides are void.
#define ORA_FN(name) void name(sqlite3_context* c, int argc, sqlite3_value** argv, SessionContext& s)

// Brings a value into a NUMBER column's scale: convert, check the range, then let IntoNumber apply
// the scale and decide whether the result is kept as an integer or a double.
ORA_FN(NumIn) {
  if (IsNull(argv[0])) return sqlite3_result_null(c);
  int scale = argc > 1 ? sqlite3_value_int(argv[1]) : kNoScale;
  // Checked before NumOf, which would otherwise try to read the blob's bytes as digits.
  if (sqlite3_value_type(argv[0]) == SQLITE_BLOB) Ora(932, "inconsistent datatypes: expected NUMBER got BLOB");
  BoundNumber v{false, 0, NumOf(argv[0], s.nls)};
  // Arithmetic that left NUMBER's range overflows, as its literals do.
  if (!(std::fabs(v.d) < 1e126) && !std::isnan(v.d)) Ora(1426, "numeric overflow");
  // IntoNumber changes v in place. Which of v.i and v.d holds the result is known only from
  // v.integer afterwards.
  IntoNumber(v, 0, scale, false);
  if (v.integer) sqlite3_result_int64(c, v.i);
  else sqlite3_result_double(c, v.d);
}

// The implicit text -> number conversion where the other side is a number.
ORA_FN(Num) {
  int type = sqlite3_value_type(argv[0]);
  // Values that are already numbers go back untouched, so a large integer loses no digits in a
  // double.
  if (type == SQLITE_NULL || type == SQLITE_INTEGER || type == SQLITE_FLOAT) return sqlite3_result_value(c, argv[0]);
  if (type == SQLITE_BLOB) Ora(932, "inconsistent datatypes: expected NUMBER got BLOB");
  ResultNumber(c, NumOf(argv[0], s.nls));
}

// Oracle's comparison of two values whose types only their values tell: a
// number against a text compares as numbers (the text converted, or
// ORA-01722), two texts compare as texts. -1, 0, 1; NULL when either is.
int Compare(sqlite3_value* a, sqlite3_value* b, const Nls& nls) {
  // One number is enough to make the comparison numeric: 5 against '05' is equal, while '5'
  // against '05' differ as texts. Callers deal with NULL first, because NumOf and TextOf can't
  // report it.
  if (IsNum(a) || IsNum(b)) {
    double x = NumOf(a, nls), y = NumOf(b, nls);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  std::string x = TextOf(a, nls), y = TextOf(b, nls);
  // The order is that of the UTF-8 bytes, with no language rules and no blank padding, so 'A' and
  // 'A ' differ.
  int r = x.compare(y);
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

ORA_FN(Cmp) {
  if (IsNull(argv[0]) || IsNull(argv[1])) return sqlite3_result_null(c);
  sqlite3_result_int(c, Compare(argv[0], argv[1], s.nls));
}

// DECODE's match: NULL matches NULL.
ORA_FN(Same) {
  bool na = IsNull(argv[0]), nb = IsNull(argv[1]);
  // Answers 1 when both are NULL and 0 when one is. Unlike Cmp it never returns NULL, so a DECODE
  // branch is plainly taken or not.
  if (na || nb) return sqlite3_result_int(c, na && nb);
  sqlite3_result_int(c, Compare(argv[0], argv[1], s.nls) == 0);
}

// A sequence referenced more than once in a statement: (statement id,
// reference number, sequence). NEXTVAL is taken once per row, and every
// reference of that row (CURRVAL included) gives the row's value. A row ends
// when a reference comes round again.
ORA_FN(SeqRow) {
  // The state is kept per statement id: the row's value, and a bit for each reference that has
  // already read it.
  RowState& r = s.rowStates[sqlite3_value_int64(argv[0])];
  // One bit per reference, so reference numbers must lie within 0 to 63.
  uint64_t bit = uint64_t{1} << sqlite3_value_int(argv[1]);
  // With references 0 and 1: reference 0 finds seen == 0 and draws, say, 5; reference 1 finds its
  // bit clear and reuses 5. On the next row reference 0 finds its bit set, draws 6 and resets seen
  // to its own bit alone.
  if (r.seen == 0 || (r.seen & bit)) {
    if (!s.nextval) Ora(2289, "sequence does not exist");
    r.value = s.nextval(TextOf(argv[2], s.nls));
    r.seen = bit;
  } else {
    r.seen |= bit;
  }
  ResultNumber(c, r.value);
}

// The LIMIT that ROWNUM conditions leave: pairs of (operator, value) as
// "ROWNUM op value", the smallest wins; -1 for no limit. ROWNUM is given
// to a row only when it passes, so "ROWNUM = 2" or "ROWNUM > 1" keep none.
ORA_FN(RownumLimit) {
  int64_t limit = -1;
  // Takes the conditions two by two and keeps the tightest: "<= 10" gives 10, "< 5" gives 4, and
  // the result is 4.
  for (int i = 0; i + 1 < argc; i += 2) {
    std::string op = TextOf(argv[i], s.nls);
    // Starting from 0 means that a NULL value keeps no row, as a comparison with NULL is never
    // true.
    int64_t l = 0;
    if (!IsNull(argv[i + 1])) {
      double v = NumOf(argv[i + 1], s.nls);
      // Rounds down, so 2.5 leaves 2 rows. The clamp to 9.0e18 keeps the cast inside int64; the
      // lines for "<" and "<>" guard against the same overflow.
      if (op == "<=") l = v < 0 ? 0 : static_cast<int64_t>(std::floor(std::min(v, 9.0e18)));
      else if (op == "<") l = v <= 1 ? 0 : static_cast<int64_t>(std::ceil(std::min(v, 9.0e18))) - 1;
      else if (op == "=") l = v == 1 ? 1 : 0;
      else if (op == ">=") l = v <= 1 ? -1 : 0;
      else if (op == ">") l = v < 1 ? -1 : 0;
      else if (op == "<>") l = v >= 1 && v == std::floor(v) && v < 9.0e18 ? static_cast<int64_t>(v) - 1 : -1;
    }
    // A condition that sets no limit (-1) must not replace a real one, and the first real one must
    // replace the initial -1.
    if (l >= 0 && (limit < 0 || l < limit)) limit = l;
  }
  sqlite3_result_int64(c, limit);
}

// Converts a value to a date where one is needed: a number is taken as the date itself, a text
// goes through the session's implicit formats or fails with ORA-01861.
ORA_FN(DateIn) {
  if (IsNull(argv[0])) return sqlite3_result_null(c);
  if (IsNum(argv[0])) return sqlite3_result_double(c, sqlite3_value_double(argv[0]));
  double d = 0;
  if (!ImplicitDate(TextOf(argv[0], s.nls), s.nls, d)) Ora(1861, "literal does not match format string");
  sqlite3_result_double(c, d);
}

ORA_FN(TextIn) {
  if (IsNull(argv[0])) return sqlite3_result_null(c);
  // Blobs pass unchanged; reading them as text would alter what is stored.
  if (sqlite3_value_type(argv[0]) == SQLITE_BLOB) return sqlite3_result_value(c, argv[0]);
  ResultText(c, TextOf(argv[0], s.nls));
}

// A value into CHAR(n): blank-padded to n characters.
ORA_FN(CharIn) {
  if (IsNull(argv[0])) return sqlite3_result_null(c);
  std::string text = TextOf(argv[0], s.nls);
  size_t n = static_cast<size_t>(sqlite3_value_int(argv[1]));
  // Counts characters, not bytes, so accented text gets as many blanks as plain text: 'AB' into
  // CHAR(4) gains two. A longer text passes whole; its size is not judged here.
  size_t len = core::Length(text);
  if (len < n) text.append(n - len, ' ');
  ResultText(c, text);
}

// The implicit date to text conversion, in the session's date format. A value that isn't a number
// is taken to be text already and keeps its spelling.
ORA_FN(DateText) {
  if (IsNull(argv[0])) return sqlite3_result_null(c);
  if (!IsNum(argv[0])) return ResultText(c, TextOf(argv[0], s.nls));
  ResultText(c, FormatDate(sqlite3_value_double(argv[0]), s.nls.dateFormat, s.nls));
}

ORA_FN(Concat) {
  std::string out;
  // NULL adds nothing, as TextOf reads it as "": 'A' || NULL is 'A'. If nothing is left,
  // ResultText answers NULL.
  for (int i = 0; i < argc; ++i) out += TextOf(argv[i], s.nls);
  ResultText(c, out);
}

ORA_FN(Div) {
  // NULL is tested before the divisor, so NULL / 0 is NULL and not ORA-01476.
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  double b = NumOf(argv[1], s.nls);
  if (b == 0) Ora(1476, "divisor is equal to zero");
  ResultNumber(c, NumOf(argv[0], s.nls) / b);
}

ORA_FN(Nvl2) { sqlite3_result_value(c, IsNull(argv[0]) ? argv[2] : argv[1]); }

// Decides between a number and a date for TO_CHAR from the model alone: number models are
// recognised by a digit place, 9 or 0. 'YYYY-MM-DD HH24:MI' has neither and counts as a date
// model, '999.00' as a number one.
bool LooksLikeDateModel(const std::string& m) { return m.find_first_of("90") == std::string::npos; }

// The session's settings, or those of a function's NLS argument (argv[i]).
Nls NlsOf(sqlite3_value** argv, int argc, int i, const Nls& session, NlsFor use) {
  if (argc <= i) return session;
  return WithNlsArgument(session, TextOf(argv[i], session), use);
}

// TO_CHAR for a value whose type is not known to be a date. The model decides how the value is
// read; without a model it is plain text conversion.
ORA_FN(ToChar) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  if (argc < 2) return ResultText(c, TextOf(argv[0], s.nls));
  // Read with the session's settings, since the third argument can be interpreted only once the
  // model has told whether it concerns dates or numbers.
  std::string model = TextOf(argv[1], s.nls);
  if (LooksLikeDateModel(model)) {
    Nls nls = NlsOf(argv, argc, 2, s.nls, NlsFor::Date);
    double d = 0;
    if (IsNum(argv[0])) d = sqlite3_value_double(argv[0]);
    else if (!ImplicitDate(TextOf(argv[0], s.nls), s.nls, d)) Ora(1722, "invalid number");
    return ResultText(c, FormatDate(d, model, nls));
  }
  Nls nls = NlsOf(argv, argc, 2, s.nls, NlsFor::Number);
  ResultText(c, FormatNumber(NumOf(argv[0], s.nls), model, nls));
}

// TO_CHAR for a value known to be a date, so a missing model means the session's date format.
// ToChar can't do that: to it, the same double is just a number.
ORA_FN(ToCharDate) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  std::string model = argc > 1 ? TextOf(argv[1], s.nls) : s.nls.dateFormat;
  Nls nls = NlsOf(argv, argc, 2, s.nls, NlsFor::Date);
  double d = 0;
  if (IsNum(argv[0])) d = sqlite3_value_double(argv[0]);
  else if (!ImplicitDate(TextOf(argv[0], s.nls), s.nls, d)) Ora(1861, "literal does not match format string");
  ResultText(c, FormatDate(d, model, nls));
}

ORA_FN(ToDate) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  // A date bound where a text was expected is already the date.
  if (IsNum(argv[0])) return sqlite3_result_double(c, sqlite3_value_double(argv[0]));
  std::string text = TextOf(argv[0], s.nls);
  // Without a model the text is tried against the implicit formats; with one, the model must
  // describe the text, after the blanks around it are trimmed.
  if (argc < 2) {
    double d = 0;
    if (!ImplicitDate(text, s.nls, d)) Ora(1861, "literal does not match format string");
    return sqlite3_result_double(c, d);
  }
  Nls nls = NlsOf(argv, argc, 2, s.nls, NlsFor::Date);
  sqlite3_result_double(c, ParseDate(core::Trim(text), TextOf(argv[1], s.nls), nls));
}

ORA_FN(ToNumber) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  // A number needs no parsing, and returning the value itself keeps a 64-bit integer exact. The
  // model is then not looked at.
  if (IsNum(argv[0])) return sqlite3_result_value(c, argv[0]);
  Nls nls = NlsOf(argv, argc, 2, s.nls, NlsFor::Number);
  ResultNumber(c, ParseNumber(TextOf(argv[0], s.nls), argc > 1 ? TextOf(argv[1], s.nls) : "", nls));
}

ORA_FN(TruncNum) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  double v = NumOf(argv[0], s.nls);
  int places = argc > 1 ? static_cast<int>(NumOf(argv[1], s.nls)) : 0;
  double scale = std::pow(10.0, places);
  char buf[64];
  // Printing 15 significant digits removes binary noise before the cut. For 0.29 and 2 places the
  // product is 28.999999999999996, which would be cut to 28; printed it is 29, and the result
  // stays 0.29.
  std::snprintf(buf, sizeof buf, "%.15g", v * scale);
  ResultNumber(c, Trunc(std::strtod(buf, nullptr)) / scale);
}

ORA_FN(RoundNum) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  int places = argc > 1 ? static_cast<int>(NumOf(argv[1], s.nls)) : 0;
  ResultNumber(c, RoundNumber(NumOf(argv[0], s.nls), places));
}

// A TRUNC/ROUND date model the caller does not handle: one of Oracle's is
// not supported here, anything else is Oracle's error.
[[noreturn]] void BadRoundingModel(const std::string& m) {
  static const char* kOracle[] = {"CC", "SCC", "SYYYY", "YYYY", "YEAR", "SYEAR", "YYY", "YY", "Y", "IYYY", "IYY", "IY",
                                  "I", "Q", "MONTH", "MON", "MM", "RM", "WW", "IW", "W", "DDD", "DD", "J", "DAY", "DY",
                                  "D", "HH", "HH12", "HH24", "MI", "RR", "RRRR"};
  // The comparison is exact, so callers must pass the model in upper case. Those a caller handles
  // itself never get here, though the list names them too.
  for (const char* o : kOracle)
    if (m == o) NotSupported("date rounding model " + m);
  Ora(1898, "too many precision specifiers");
}

// Cuts a date down to the unit of the model. The fields are cleared from the smallest up, seconds,
// minutes, hours, then day and month, and each model returns once what lies below its unit is
// gone, so the order of the tests matters.
double TruncDate(double d, const std::string& modelIn) {
  std::string m = core::UpperCase(modelIn);
  DateFields f = ToFields(d);
  // The 1e-9 of a day, under a tenth of a millisecond, keeps a midnight that arithmetic left
  // slightly low from falling back to the previous day.
  if (m.empty() || m == "DD" || m == "DDD" || m == "J") return std::floor(d + 1e-9);
  f.second = 0;
  if (m == "MI") return FromFields(f);
  f.minute = 0;
  if (m == "HH" || m == "HH24" || m == "HH12") return FromFields(f);
  f.hour = 0;
  if (m == "MM" || m == "MON" || m == "MONTH" || m == "RM") { f.day = 1; return FromFields(f); }
  if (m == "YYYY" || m == "YEAR" || m == "YY" || m == "Y" || m == "RR" || m == "RRRR" || m == "SYYYY") {
    f.day = 1;
    f.month = 1;
    return FromFields(f);
  }
  // Integer division finds the quarter's first month: for August (8 - 1) / 3 * 3 + 1 = 7, July.
  if (m == "Q") { f.day = 1; f.month = (f.month - 1) / 3 * 3 + 1; return FromFields(f); }
  // Steps back to the first day of the week, which needs DayOfWeek to count from 0 on that day.
  if (m == "D" || m == "DY" || m == "DAY") { double day = std::floor(d + 1e-9); return day - DayOfWeek(day); }
  BadRoundingModel(m);
}

ORA_FN(TruncDateFn) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  double d = IsNum(argv[0]) ? sqlite3_value_double(argv[0]) : 0;
  if (!IsNum(argv[0]) && !ImplicitDate(TextOf(argv[0], s.nls), s.nls, d)) Ora(1861, "literal does not match format string");
  // An empty model means whole days in TruncDate, so a missing second argument needs no case of
  // its own.
  sqlite3_result_double(c, TruncDate(d, argc > 1 ? TextOf(argv[1], s.nls) : ""));
}

ORA_FN(RoundDateFn) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  double d = NumOf(argv[0], s.nls);
  std::string m = argc > 1 ? core::UpperCase(TextOf(argv[1], s.nls)) : "DD";
  // Adding half a day before the floor makes noon the turning point: 11:59 stays on its day, 12:00
  // goes to the next.
  if (m == "DD" || m.empty()) return sqlite3_result_double(c, std::floor(d + 0.5));
  if (m == "MM" || m == "MON" || m == "MONTH") {
    DateFields f = ToFields(d);
    double first = TruncDate(d, "MM");
    // From the 16th on, the month rounds up whatever its length. AddMonths starts from the
    // truncated first day, so a day such as the 31st can't disturb the result.
    return sqlite3_result_double(c, f.day >= 16 ? AddMonths(first, 1) : first);
  }
  if (m == "YYYY" || m == "YEAR" || m == "YY") {
    DateFields f = ToFields(d);
    double first = TruncDate(d, "YYYY");
    // July is the first month to round up: a date in June gives 1 January of its own year, one in
    // July that of the next.
    return sqlite3_result_double(c, f.month >= 7 ? AddMonths(first, 12) : first);
  }
  BadRoundingModel(m);
}

// Decodes to one element per character, so that positions and lengths in the functions below count
// characters and not UTF-8 bytes.
std::u32string U(sqlite3_value* v, const Nls& nls) { return core::ToU32(TextOf(v, nls)); }

// Positions are 1-based and a negative one counts from the end. For ('ABCDE', -3, 2) the position
// becomes 5 - 3 + 1 = 3, three characters remain, the length cuts them to two, and the result is
// 'CD'.
ORA_FN(Substr) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  std::u32string str = U(argv[0], s.nls);
  long len = static_cast<long>(str.size());
  long pos = static_cast<long>(Trunc(NumOf(argv[1], s.nls)));
  // Oracle treats position 0 as 1.
  if (pos == 0) pos = 1;
  if (pos < 0) pos = len + pos + 1;
  // A start outside the text gives NULL. This also guards the subtraction and substr below, which
  // need 1 <= pos <= len.
  if (pos < 1 || pos > len) return sqlite3_result_null(c);
  long count = len - pos + 1;
  if (argc > 2) {
    double n = Trunc(NumOf(argv[2], s.nls));
    if (n < 1) return sqlite3_result_null(c);
    count = std::min<long>(count, static_cast<long>(n));
  }
  ResultText(c, core::FromU32(str.substr(static_cast<size_t>(pos - 1), static_cast<size_t>(count))));
}

ORA_FN(Instr) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  std::u32string str = U(argv[0], s.nls), sub = U(argv[1], s.nls);
  long pos = argc > 2 ? static_cast<long>(Trunc(NumOf(argv[2], s.nls))) : 1;
  long occ = argc > 3 ? static_cast<long>(Trunc(NumOf(argv[3], s.nls))) : 1;
  if (pos == 0 || occ <= 0) {
    // The occurrence is checked even when the position is 0, so a bad occurrence is an error and
    // not the answer 0.
    if (occ <= 0) Ora(1428, "argument '" + std::to_string(occ) + "' is out of range");
    return sqlite3_result_int(c, 0);
  }
  long len = static_cast<long>(str.size()), sl = static_cast<long>(sub.size());
  if (pos > 0) {
    // Moves one character at a time, so overlapping matches count: 'AA' occurs in 'AAA' at 1 and
    // 2. The && order matters, as occ may go down only on a match.
    for (long i = pos - 1; i + sl <= len; ++i)
      if (str.compare(static_cast<size_t>(i), static_cast<size_t>(sl), sub) == 0 && --occ == 0)
        return sqlite3_result_int64(c, i + 1);
  } else {
    // A negative position searches backwards from that character, counted from the end, while the
    // answer is still counted from the start. For ('ABCABC', 'BC', -1) i starts at 5, where the
    // text no longer fits, matches at 4 and returns 5.
    for (long i = len + pos + 1 - 1; i >= 0; --i)
      if (i + sl <= len && str.compare(static_cast<size_t>(i), static_cast<size_t>(sl), sub) == 0 && --occ == 0)
        return sqlite3_result_int64(c, i + 1);
  }
  sqlite3_result_int(c, 0);
}

ORA_FN(Length) {
  if (IsNull(argv[0])) return sqlite3_result_null(c);
  sqlite3_result_int64(c, static_cast<sqlite3_int64>(core::Length(TextOf(argv[0], s.nls))));
}

// Common body of LPAD and RPAD. The target length is in characters, and a length below 1 gives
// NULL.
void PadImpl(sqlite3_context* c, int argc, sqlite3_value** argv, SessionContext& s, bool left) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  std::u32string str = U(argv[0], s.nls);
  double nd = Trunc(NumOf(argv[1], s.nls));
  if (nd < 1) return sqlite3_result_null(c);
  size_t n = static_cast<size_t>(nd);
  std::u32string pad = argc > 2 ? U(argv[2], s.nls) : U" ";
  // A text already long enough is cut to its first n characters, on either side's padding. The
  // return also keeps n - str.size() below from wrapping around.
  if (str.size() >= n) return ResultText(c, core::FromU32(str.substr(0, n)));
  std::u32string fill;
  while (fill.size() < n - str.size()) fill += pad;
  // The pad text is repeated past the need and then cut: ('7', 5, 'abc') builds 'abcabc', keeps
  // 'abca' and gives 'abca7' on the left or '7abca' on the right.
  fill.resize(n - str.size());
  ResultText(c, core::FromU32(left ? fill + str : str + fill));
}
ORA_FN(Lpad) { PadImpl(c, argc, argv, s, true); }
ORA_FN(Rpad) { PadImpl(c, argc, argv, s, false); }

ORA_FN(Upper) {
  if (IsNull(argv[0])) return sqlite3_result_null(c);
  ResultText(c, core::UpperCase(TextOf(argv[0], s.nls)));
}
ORA_FN(Lower) {
  if (IsNull(argv[0])) return sqlite3_result_null(c);
  ResultText(c, core::LowerCase(TextOf(argv[0], s.nls)));
}
ORA_FN(Initcap) {
  if (IsNull(argv[0])) return sqlite3_result_null(c);
  // Lowers the whole text first, so the loop has only the first letter of each word to raise.
  std::u32string str = core::ToU32(core::LowerCase(TextOf(argv[0], s.nls)));
  bool start = true;
  std::string out;
  for (char32_t ch : str) {
    std::string one = core::FromU32(std::u32string(1, ch));
    // Characters from 0x80 on count as part of a word; isalnum sees plain ASCII only, the range it
    // can judge. 'x-ray 2nd' gives 'X-Ray 2nd': the digit starts the word, so the n stays small.
    bool alnum = ch >= 0x80 || std::isalnum(static_cast<int>(ch));
    out += start && alnum ? core::UpperCase(one) : one;
    start = !alnum;
  }
  ResultText(c, out);
}

// Common body of the trims: set is a collection of characters, not a string to match, so 'xy'
// strips any run of x and y. l and r choose the ends.
void TrimImpl(sqlite3_context* c, int argc, sqlite3_value** argv, SessionContext& s, bool l, bool r) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  std::u32string str = U(argv[0], s.nls);
  std::u32string set = argc > 1 ? U(argv[1], s.nls) : U" ";
  size_t b = 0, e = str.size();
  if (l) while (b < e && set.find(str[b]) != std::u32string::npos) ++b;
  // Stops at b, so a text made up entirely of trimmed characters ends empty, not with a negative
  // length, and ResultText returns NULL.
  if (r) while (e > b && set.find(str[e - 1]) != std::u32string::npos) --e;
  ResultText(c, core::FromU32(str.substr(b, e - b)));
}
ORA_FN(Trim) { TrimImpl(c, argc, argv, s, true, true); }
// TRIM([LEADING|TRAILING|BOTH] c FROM x): (x, c, 'L'|'T'|'B'); c is one character.
ORA_FN(TrimChar) {
  if (IsNull(argv[0]) || IsNull(argv[1])) return sqlite3_result_null(c);
  if (core::Length(TextOf(argv[1], s.nls)) != 1) Ora(30001, "trim set should have only one character");
  std::string mode = TextOf(argv[2], s.nls);
  // Passes 2 as the count so that the mode is not taken for an argument of the trim. 'L' turns off
  // the right end, 'T' the left, and 'B' neither.
  TrimImpl(c, 2, argv, s, mode != "T", mode != "L");
}
ORA_FN(Ltrim) { TrimImpl(c, argc, argv, s, true, false); }
ORA_FN(Rtrim) { TrimImpl(c, argc, argv, s, false, true); }

ORA_FN(Replace) {
  if (IsNull(argv[0])) return sqlite3_result_null(c);
  std::string str = TextOf(argv[0], s.nls);
  // With nothing to search for, the text comes back as it is. This has to come before the loop,
  // which needs a search text to move forward.
  if (IsNull(argv[1])) return ResultText(c, str);
  std::string from = TextOf(argv[1], s.nls);
  // A missing or NULL replacement both read as "", which deletes the matches.
  std::string to = argc > 2 ? TextOf(argv[2], s.nls) : "";
  std::string out;
  size_t i = 0;
  for (;;) {
    size_t k = str.find(from, i);
    if (k == std::string::npos) break;
    out += str.substr(i, k - i) + to;
    // Goes on after the match in the source text, so inserted text is not searched again:
    // replacing 'a' by 'aa' ends.
    i = k + from.size();
  }
  ResultText(c, out + str.substr(i));
}

ORA_FN(Translate) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  std::u32string str = U(argv[0], s.nls), from = U(argv[1], s.nls), to = U(argv[2], s.nls);
  std::u32string out;
  for (char32_t ch : str) {
    // Characters map by their position in from; the first occurrence wins if one is repeated
    // there.
    size_t k = from.find(ch);
    if (k == std::u32string::npos) out += ch;
    else if (k < to.size()) out += to[k];
  }
  ResultText(c, core::FromU32(out));
}

ORA_FN(Chr) {
  if (IsNull(argv[0])) return sqlite3_result_null(c);
  // The number is taken as a Unicode code point, not as a byte of a character set. Ascii is the
  // inverse and returns the code point of the first character.
  ResultText(c, core::FromU32(std::u32string(1, static_cast<char32_t>(NumOf(argv[0], s.nls)))));
}
ORA_FN(Ascii) {
  if (IsNull(argv[0])) return sqlite3_result_null(c);
  std::u32string str = U(argv[0], s.nls);
  if (str.empty()) return sqlite3_result_null(c);
  sqlite3_result_int64(c, static_cast<sqlite3_int64>(str[0]));
}

// Reads a date argument under the same rule as DateIn, but returns it for arithmetic. NULL must be
// ruled out by the caller.
double DateArg(sqlite3_value* v, const Nls& nls) {
  if (IsNum(v)) return sqlite3_value_double(v);
  double d = 0;
  if (!ImplicitDate(TextOf(v, nls), nls, d)) Ora(1861, "literal does not match format string");
  return d;
}

ORA_FN(AddMonthsFn) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  sqlite3_result_double(c, AddMonths(DateArg(argv[0], s.nls), static_cast<int>(Trunc(NumOf(argv[1], s.nls)))));
}
ORA_FN(LastDay) {
  if (IsNull(argv[0])) return sqlite3_result_null(c);
  double d = DateArg(argv[0], s.nls);
  DateFields f = ToFields(d);
  // The time of day is set aside as the day's fraction and added back at the end, because LAST_DAY
  // changes the day and keeps the time. The fields are cleared in between so that it isn't counted
  // twice.
  double time = d - std::floor(d);
  f.day = MonthDays(f.year, f.month);
  f.hour = f.minute = f.second = 0;
  sqlite3_result_double(c, FromFields(f) + time);
}
// Counts whole calendar months and adds the rest as a fraction of a 31-day month: from 10 February
// to 20 March at the same time is 1 + 10 / 31, about 1.32.
ORA_FN(MonthsBetween) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  double a = DateArg(argv[0], s.nls), b = DateArg(argv[1], s.nls);
  DateFields fa = ToFields(a), fb = ToFields(b);
  double months = (fa.year - fb.year) * 12.0 + (fa.month - fb.month);
  bool lastA = fa.day == MonthDays(fa.year, fa.month), lastB = fb.day == MonthDays(fb.year, fb.month);
  // The same day, or the last day of both months, gives a whole number and ignores the times: 28
  // February to 31 March of a common year is 1.
  if (fa.day == fb.day || (lastA && lastB)) return ResultNumber(c, months);
  double ta = a - std::floor(a), tb = b - std::floor(b);
  sqlite3_result_double(c, months + (fa.day - fb.day + (ta - tb)) / 31.0);
}

// The first argument decides how all are compared. GREATEST(9, '10') compares numbers and gives
// 10; GREATEST('9', 10) compares texts and gives '9'.
void Extreme(sqlite3_context* c, int argc, sqlite3_value** argv, SessionContext& s, bool greatest) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  if (IsNum(argv[0])) {
    int best = 0;
    double bv = NumOf(argv[0], s.nls);
    for (int i = 1; i < argc; ++i) {
      double v = NumOf(argv[i], s.nls);
      if (greatest ? v > bv : v < bv) { bv = v; best = i; }
    }
    // The winning argument goes back as it came, so an integer keeps its type and digits. A text
    // that won is returned as the number it was read as.
    if (IsNum(argv[best])) return sqlite3_result_value(c, argv[best]);
    return ResultNumber(c, bv);
  }
  std::string bv = TextOf(argv[0], s.nls);
  for (int i = 1; i < argc; ++i) {
    std::string v = TextOf(argv[i], s.nls);
    if (greatest ? v > bv : v < bv) bv = v;
  }
  ResultText(c, bv);
}
ORA_FN(Greatest) { Extreme(c, argc, argv, s, true); }
ORA_FN(Least) { Extreme(c, argc, argv, s, false); }

ORA_FN(Mod) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  double a = NumOf(argv[0], s.nls), b = NumOf(argv[1], s.nls);
  // Oracle defines MOD(a, 0) as a, so this is no division error.
  if (b == 0) return ResultNumber(c, a);
  // Cutting the quotient toward zero gives the result the sign of a: for -11 and 4 the quotient is
  // cut to -2, and -11 + 8 = -3.
  ResultNumber(c, a - b * Trunc(a / b));
}
ORA_FN(Floor) { if (IsNull(argv[0])) return sqlite3_result_null(c); ResultNumber(c, std::floor(NumOf(argv[0], s.nls))); }
ORA_FN(Ceil) { if (IsNull(argv[0])) return sqlite3_result_null(c); ResultNumber(c, std::ceil(NumOf(argv[0], s.nls))); }
ORA_FN(Abs) { if (IsNull(argv[0])) return sqlite3_result_null(c); ResultNumber(c, std::fabs(NumOf(argv[0], s.nls))); }
ORA_FN(Sign) {
  if (IsNull(argv[0])) return sqlite3_result_null(c);
  double v = NumOf(argv[0], s.nls);
  sqlite3_result_int(c, v > 0 ? 1 : (v < 0 ? -1 : 0));
}
ORA_FN(Power) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(c);
  ResultNumber(c, std::pow(NumOf(argv[0], s.nls), NumOf(argv[1], s.nls)));
}
ORA_FN(Sqrt) {
  if (IsNull(argv[0])) return sqlite3_result_null(c);
  double v = NumOf(argv[0], s.nls);
  if (v < 0) Ora(1428, "argument '" + NumberText(v, s.nls) + "' is out of range");
  ResultNumber(c, std::sqrt(v));
}

ORA_FN(Extract) {
  if (IsNull(argv[1])) return sqlite3_result_null(c);
  std::string part = TextOf(argv[0], s.nls);
  DateFields f = ToFields(DateArg(argv[1], s.nls));
  // Part names are compared exactly and must arrive in upper case; -1 marks a name that matched
  // none.
  int v = part == "YEAR" ? f.year : part == "MONTH" ? f.month : part == "DAY" ? f.day
        : part == "HOUR" ? f.hour : part == "MINUTE" ? f.minute : part == "SECOND" ? f.second : -1;
  if (v < 0) Ora(907, "missing right parenthesis");
  sqlite3_result_int(c, v);
}

ORA_FN(Sysdate) {
  // Oracle's DATE keeps whole seconds.
  double now = core::Now();
  // Cuts to the second on a count of seconds. The 1e-6 of a second keeps a whole second that the
  // multiplication left slightly low from losing one.
  sqlite3_result_double(c, std::floor(now * 86400.0 + 1e-6) / 86400.0);
}
ORA_FN(Systimestamp) { sqlite3_result_double(c, core::Now()); }
ORA_FN(User) { ResultText(c, s.user); }
// SESSIONTIMEZONE: the session's offset from UTC, "+HH:MM" or "-HH:MM" (the
// process's local time zone, now).
ORA_FN(SessionTimeZone) {
  // The offset is worked out for the current moment, so it follows daylight saving time.
  std::time_t agora = std::time(nullptr);
  std::tm local{};
  localtime_r(&agora, &local);
  long minutos = local.tm_gmtoff / 60;
  char texto[8];
  // The sign is written apart and the parts come from the absolute value; otherwise -210 minutes
  // would print a minus in both halves instead of '-03:30'.
  std::snprintf(texto, sizeof texto, "%c%02ld:%02ld", minutos < 0 ? '-' : '+', std::labs(minutos) / 60,
                std::labs(minutos) % 60);
  ResultText(c, texto);
}

// Calls a function of the host program: the first argument is its name, the others its parameters.
// Without a callback the name is reported as an unknown identifier, as Oracle does.
ORA_FN(Host) {
  std::string name = TextOf(argv[0], s.nls);
  std::vector<core::Variant> args;
  for (int i = 1; i < argc; ++i) args.push_back(VariantOf(argv[i]));
  if (!s.callHost) Ora(904, "\"" + name + "\": invalid identifier");
  ResultVariant(c, s.callHost(name, args), s.nls);
}

// The size checks of a value going into a column: as CHECKs of tables
// made before the values were checked on their way in (ora_check_length,
// ora_check_precision: true or the error), and around the value itself
// (ora_fit_text, ora_fit_num: the value or the error).
void CheckLength(sqlite3_value** argv, SessionContext& s) {
  if (IsNull(argv[0]) || sqlite3_value_type(argv[0]) == SQLITE_BLOB) return;
  long max = sqlite3_value_int(argv[1]);
  size_t len;
  if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
    // The bytes are counted before the text is asked for: a bound text is
    // not NUL-terminated, and asking for it would copy it.
    size_t bytes = static_cast<size_t>(sqlite3_value_bytes(argv[0]));
    // A character takes at least one byte, so a text whose bytes fit also fits in characters. The
    // costlier count is left for texts over the limit in bytes, such as 10 accented letters in 20
    // bytes against a maximum of 10.
    if (static_cast<long>(bytes) <= max) return;
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    len = core::Length(std::string_view(text, static_cast<size_t>(sqlite3_value_bytes(argv[0]))));
  } else {
    // A number going into a text column is measured by the text it would become.
    len = core::Length(TextOf(argv[0], s.nls));
  }
  if (static_cast<long>(len) > max)
    Ora(12899, "value too large for column \"" + TextOf(argv[2], s.nls) + "\".\"" + TextOf(argv[3], s.nls) + "\".\"" +
                   TextOf(argv[4], s.nls) + "\" (actual: " + std::to_string(len) + ", maximum: " + std::to_string(max) + ")");
}

void CheckPrecision(sqlite3_value** argv) {
  // Values that are not numbers pass; this check concerns digits alone.
  if (!IsNum(argv[0])) return;
  bool integer = sqlite3_value_type(argv[0]) == SQLITE_INTEGER;
  // Both readings of the value are handed over, and the flag tells PrecisionFits which one is
  // exact.
  if (!PrecisionFits(integer, sqlite3_value_int64(argv[0]), sqlite3_value_double(argv[0]), sqlite3_value_int(argv[1]),
                     sqlite3_value_int(argv[2])))
    Ora(1438, "value larger than specified precision allowed for this column");
}

ORA_FN(CheckLengthFn) {
  CheckLength(argv, s);
  // Returns 1 so that the CHECK holds; a value that is too long never gets this far, as
  // CheckLength has raised the error.
  sqlite3_result_int(c, 1);
}
ORA_FN(CheckPrecisionFn) {
  CheckPrecision(argv);
  sqlite3_result_int(c, 1);
}
ORA_FN(FitText) {
  CheckLength(argv, s);
  // Returns the value itself, type included, so the call can wrap an expression without changing
  // what is stored.
  sqlite3_result_value(c, argv[0]);
}
ORA_FN(FitNum) {
  CheckPrecision(argv);
  sqlite3_result_value(c, argv[0]);
}

// A value into a rowid key: (value, precision, schema, table, column,
// update). NULL is ORA-01400 (ORA-01407 for an UPDATE); the value is
// rounded to a whole number and must have at most `precision` digits
// (ORA-01438). Integers are checked exactly, without a trip through double.
ORA_FN(KeyIn) {
  if (IsNull(argv[0])) {
    std::string column = "(\"" + TextOf(argv[2], s.nls) + "\".\"" + TextOf(argv[3], s.nls) + "\".\"" +
                         TextOf(argv[4], s.nls) + "\")";
    if (sqlite3_value_int(argv[5])) Ora(1407, "cannot update " + column + " to NULL");
    Ora(1400, "cannot insert NULL into " + column);
  }
  BoundNumber v;
  if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
    v = {true, sqlite3_value_int64(argv[0]), 0};
  } else {
    if (sqlite3_value_type(argv[0]) == SQLITE_BLOB) Ora(932, "inconsistent datatypes: expected NUMBER got BLOB");
    v = {false, 0, NumOf(argv[0], s.nls)};
  }
  if (!IntoNumber(v, sqlite3_value_int(argv[1]), 0, true))
    Ora(1438, "value larger than specified precision allowed for this column");
  // Reads v.i without looking at v.integer, so it relies on IntoNumber leaving a whole number
  // there when it succeeds with scale 0.
  sqlite3_result_int64(c, v.i);
}

// A row of the registration table. With args at -1 SQLite accepts any number of arguments: the
// body learns of optional ones from argc, and the calling SQL must supply the required ones.
struct Entry {
  const char* name;
  int args;
  void (*fn)(sqlite3_context*, int, sqlite3_value**);
  bool deterministic;
};

}  // namespace

// Sequence functions need the database handle; they live in the connection.
void RegisterFunctions(sqlite3* db, SessionContext* ctx) {
  static const Entry kEntries[] = {
      {"ora_num_in", 2, Wrap<NumIn>, true},
      {"ora_num", 1, Wrap<Num>, true},
      {"ora_cmp", 2, Wrap<Cmp>, true},
      {"ora_same", 2, Wrap<Same>, true},
      {"ora_seq_row", 3, Wrap<SeqRow>, false},
      {"ora_rownum_limit", -1, Wrap<RownumLimit>, true},
      {"ora_trim_char", 3, Wrap<TrimChar>, true},
      {"ora_date_in", 1, Wrap<DateIn>, true},
      {"ora_text_in", 1, Wrap<TextIn>, true},
      {"ora_char_in", 2, Wrap<CharIn>, true},
      {"ora_date_text", 1, Wrap<DateText>, true},
      {"ora_concat", -1, Wrap<Concat>, true},
      {"ora_div", 2, Wrap<Div>, true},
      {"ora_nvl2", 3, Wrap<Nvl2>, true},
      {"ora_to_char", -1, Wrap<ToChar>, true},
      {"ora_to_char_date", -1, Wrap<ToCharDate>, true},
      {"ora_to_date", -1, Wrap<ToDate>, false},
      {"ora_to_number", -1, Wrap<ToNumber>, true},
      {"ora_trunc", -1, Wrap<TruncNum>, true},
      {"ora_round", -1, Wrap<RoundNum>, true},
      {"ora_trunc_date", -1, Wrap<TruncDateFn>, true},
      {"ora_round_date", -1, Wrap<RoundDateFn>, true},
      {"ora_substr", -1, Wrap<Substr>, true},
      {"ora_instr", -1, Wrap<Instr>, true},
      {"ora_length", 1, Wrap<Length>, true},
      {"ora_lpad", -1, Wrap<Lpad>, true},
      {"ora_rpad", -1, Wrap<Rpad>, true},
      {"ora_upper", 1, Wrap<Upper>, true},
      {"ora_lower", 1, Wrap<Lower>, true},
      {"ora_initcap", 1, Wrap<Initcap>, true},
      {"ora_trim", -1, Wrap<Trim>, true},
      {"ora_ltrim", -1, Wrap<Ltrim>, true},
      {"ora_rtrim", -1, Wrap<Rtrim>, true},
      {"ora_replace", -1, Wrap<Replace>, true},
      {"ora_translate", 3, Wrap<Translate>, true},
      {"ora_chr", 1, Wrap<Chr>, true},
      {"ora_ascii", 1, Wrap<Ascii>, true},
      {"ora_add_months", 2, Wrap<AddMonthsFn>, true},
      {"ora_last_day", 1, Wrap<LastDay>, true},
      {"ora_months_between", 2, Wrap<MonthsBetween>, true},
      {"ora_greatest", -1, Wrap<Greatest>, true},
      {"ora_least", -1, Wrap<Least>, true},
      {"ora_mod", 2, Wrap<Mod>, true},
      {"ora_floor", 1, Wrap<Floor>, true},
      {"ora_ceil", 1, Wrap<Ceil>, true},
      {"ora_abs", 1, Wrap<Abs>, true},
      {"ora_sign", 1, Wrap<Sign>, true},
      {"ora_power", 2, Wrap<Power>, true},
      {"ora_sqrt", 1, Wrap<Sqrt>, true},
      {"ora_extract", 2, Wrap<Extract>, true},
      {"ora_sysdate", 0, Wrap<Sysdate>, false},
      {"ora_systimestamp", 0, Wrap<Systimestamp>, false},
      {"ora_user", 0, Wrap<User>, false},
      {"ora_sessiontimezone", 0, Wrap<SessionTimeZone>, false},
      {"ora_host", -1, Wrap<Host>, false},
      {"ora_check_length", 5, Wrap<CheckLengthFn>, true},
      {"ora_check_precision", 3, Wrap<CheckPrecisionFn>, true},
      {"ora_fit_text", 5, Wrap<FitText>, true},
      {"ora_fit_num", 3, Wrap<FitNum>, true},
      {"ora_key_in", 6, Wrap<KeyIn>, true},
  };
  for (const auto& e : kEntries) {
    // The deterministic flag lets SQLite compute a call with constant arguments once and reuse it.
    // Functions that read the clock, draw from a sequence or call the host must not carry it:
    // ora_seq_row has constant arguments and yet must run for each row.
    int flags = SQLITE_UTF8 | (e.deterministic ? SQLITE_DETERMINISTIC : 0);
    sqlite3_create_function_v2(db, e.name, e.args, flags, ctx, e.fn, nullptr, nullptr, nullptr);
  }
}

}  // namespace db::oracle
