// The Oracle built-in functions and implicit conversions of the dialect, as
// SQLite functions named ora_* (the translator emits calls to them), and the
// format-model engines behind TO_CHAR, TO_DATE and TO_NUMBER.
//
// Errors are raised inside SQLite with the Oracle text ("ORA-01722: invalid
// number"); the connection turns a message that starts with "ORA-" back into
// EOracleError with that code.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Variant.h"

struct sqlite3;

namespace db::oracle {

// The month and day names of one date language (NLS_DATE_LANGUAGE), upper
// case, days from Sunday.
struct DateLanguage {
  const char* name;
  const char* months[12];
  const char* monthAbbrevs[12];
  const char* days[7];
  const char* dayAbbrevs[7];
};
extern const DateLanguage kBrazilianPortuguese;
// The language an NLS_DATE_LANGUAGE value names (any letter case); nullptr
// when it is not one of the languages the embedded database holds. Raises
// EOracleError "Oracle construct not supported..." for an Oracle language
// whose names it does not hold.
const DateLanguage* FindDateLanguage(const std::string& name);

// The session's NLS settings (the defaults and what KORVA.SET_NLS_PARAMETERS
// sets: platform/db/sqlite/EmbeddedDatabase.h).
struct Nls {
  char decimal = ',';
  char group = '.';
  std::string dateFormat = "DD/MM/YYYY";
  const DateLanguage* language = &kBrazilianPortuguese;
  std::string currency = "R$";
};

// ALTER SESSION SET name = value for one NLS parameter: `name` upper case.
// Raises ORA-12705 for a value Oracle refuses, ORA-01821 for a bad date
// format, and "Oracle construct not supported..." for a parameter the
// embedded database does not keep.
void SetSessionParameter(Nls& nls, const std::string& name, const std::string& value);
// Whether ALTER SESSION may name the parameter at all (Oracle's list).
bool IsSessionParameter(const std::string& name);

// The NLS argument of TO_CHAR/TO_NUMBER/TO_DATE ("NLS_NUMERIC_CHARACTERS =
// '',.''", "NLS_DATE_LANGUAGE = AMERICAN") applied to a copy of `base`.
// Raises ORA-12702 for a text Oracle refuses there.
enum class NlsFor { Number, Date };
Nls WithNlsArgument(const Nls& base, const std::string& argument, NlsFor use);

// What one statement run needs to remember between rows: the sequence
// value of the current row. Keyed by the ids the translator gives a statement (Translation::stateIds);
// the connection clears a statement's entries before each run.
struct RowState {
  uint64_t seen = 0;  // the statement's references met in the current row
  double value = 0;   // the sequence value of the current row
};

// What the functions of one SQLite connection need from the session that
// owns it. Lives as long as the connection.
struct SessionContext {
  std::string user;
  Nls nls;
  std::map<std::string, double> currval;  // sequence -> last NEXTVAL of this session
  std::map<int64_t, RowState> rowStates;  // per statement id (see RowState)
  // Calls a registered host function; raises when it fails.
  std::function<core::Variant(const std::string&, std::vector<core::Variant>&)> callHost;
  // Takes the next value of a sequence ("SCHEMA.NAME[@LINK]"); raises
  // ORA-02289 when there is none.
  std::function<double(const std::string&)> nextval;
};

void RegisterFunctions(sqlite3* db, SessionContext* ctx);

// Format engines (raise EOracleError with the Oracle message on a bad model
// or a text that does not match it).
std::string FormatDate(double dt, const std::string& model, const Nls& nls);
double ParseDate(const std::string& text, const std::string& model, const Nls& nls);
std::string FormatNumber(double value, const std::string& model, const Nls& nls);
// Without a model (TO_NUMBER(text), the implicit conversion) the text is an
// optional sign, digits with the NLS decimal character, an optional
// exponent, blanks around; anything else is ORA-01722.
double ParseNumber(const std::string& text, const std::string& model, const Nls& nls);
// ROUND(v, places): half away from zero, judged on the decimal text (1.005
// rounds to 1.01 as Oracle's decimal numbers do).
double RoundNumber(double v, int places);

// The whole part of v, towards zero.
inline double Trunc(double v) { return v < 0 ? std::ceil(v) : std::floor(v); }
// The day of the week of a date: 0 = Sunday .. 6 = Saturday.
inline int DayOfWeek(double dt) {
  long d = static_cast<long>(std::floor(dt));
  return static_cast<int>(((d - 1) % 7 + 7) % 7);  // 1899-12-31 was a Sunday
}

// Raises EOracleError `code` with "ORA-<code, five digits>: " + text.
[[noreturn]] void RaiseOra(int code, const std::string& text);
// Raises EOracleError 0 "Oracle construct not supported by the embedded
// database: " + what.
[[noreturn]] void RaiseNotSupported(const std::string& what);
// TO_CHAR(n) without a model: Oracle's shortest text ("0,5" reads ",5").
std::string NumberText(double value, const Nls& nls);
// Values going into columns: the conversions and size checks the
// translator writes around a value (ora_num_in, ora_key_in, ora_fit_num,
// ora_fit_text), for the connection to apply to a bound value before it
// binds it (Translation::bindChecks).
//
// A number as SQLite holds it.
struct BoundNumber {
  bool integer = false;
  int64_t i = 0;  // when integer
  double d = 0;   // otherwise
};
// `v` into a NUMBER(precision, scale) column (precision 0: NUMBER, no
// check; scale kNoScale: none given), or into a rowid key of
// NUMBER(precision) when `key`: rewritten to the value the column stores
// (rounded to the scale; a key to a whole number) and false when it does not
// fit the precision (ORA-01438) or is not a number (NaN).
bool IntoNumber(BoundNumber& v, int precision, int scale, bool key);
// The bound IntoNumber puts on a whole number for the same column: a whole
// `i` with |i| below it fits and is stored as it is; 0 when a whole number
// may need rounding (a negative scale), so that only IntoNumber can tell.
uint64_t WholeLimit(int precision, int scale, bool key);
inline uint64_t Magnitude(int64_t i) { return i < 0 ? 0 - static_cast<uint64_t>(i) : static_cast<uint64_t>(i); }
// Whether a stored number has at most precision - scale digits before the
// point (a whole number counted exactly).
bool PrecisionFits(bool integer, int64_t i, double d, int precision, int scale);
// Whether a text fits a VARCHAR2(size) column: at most `size` characters.
bool TextFits(std::string_view text, int size);
// The implicit text -> date conversion (NLS format, then the full
// date-and-time forms the module writes).
bool ImplicitDate(const std::string& text, const Nls& nls, double& out);

}  // namespace db::oracle
#pragma GCC visibility pop
