// The format-model engines of Oracle's functions (dates, numbers, the
// session's national settings) and the checks of values into columns; their
// SQLite side is SqliteFunctions.cpp.
#include "platform/db/oracle/Functions.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/core/DateTime.h"
#include "platform/core/Text.h"
#include "platform/db/Backend.h"
#include "platform/db/oracle/DateMath.h"
#include "platform/db/oracle/Translator.h"

namespace db::oracle {

// The code travels twice: as a number in the exception and, padded to five digits, in the text, so
// 942 reads "ORA-00942: ".
void RaiseOra(int code, const std::string& text) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "ORA-%05d: ", code);
  throw EOracleError(code, buf + text);
}

// Code 0 separates a construct this database lacks from an error Oracle itself would give. Both
// are EOracleError, so a handler for that type, such as the one in ImplicitDate, catches either.
void RaiseNotSupported(const std::string& what) {
  throw EOracleError(0, "Oracle construct not supported by the embedded database: " + what);
}

namespace {

// Declared noreturn so that functions and lambdas can end in this call without a return value, as
// monthName in ParseDate does.
[[noreturn]] void Ora(int code, const std::string& text) { RaiseOra(code, text); }

[[noreturn]] void NotSupported(const std::string& what) { RaiseNotSupported(what); }

// Each name padded to the longest of its list, as Oracle pads MONTH and DAY.
size_t Longest(const char* const* names, int count) {
  // Measured with core::Length and not size(), because names such as MARÇO take more bytes than
  // characters in UTF-8. The padding in FormatDate measures the same way, and the two must agree.
  size_t n = 0;
  for (int k = 0; k < count; ++k) n = std::max(n, core::Length(names[k]));
  return n;
}

// Case of a name element follows the model: "MON" -> JAN, "Mon" -> Jan, "mon" -> jan.
std::string CaseLike(const std::string& upperName, const std::string& model) {
  // The model must not be empty, since its first byte is read unchecked. Its first two letters
  // decide the case for the whole name.
  bool first = std::isupper(static_cast<unsigned char>(model[0]));
  bool second = model.size() > 1 && std::isupper(static_cast<unsigned char>(model[1]));
  if (first && second) return upperName;
  std::string lower = core::LowerCase(upperName);
  if (!first) return lower;
  // The first letter is separated in UTF-32 so that a letter of several bytes is changed whole and
  // not cut in the middle.
  auto u = core::ToU32(lower);
  std::string head = core::UpperCase(core::FromU32(std::u32string(1, u[0])));
  return head + core::FromU32(u.substr(1));
}

// Just the text is put in upper case, so w has to be given in upper case or it will not match. A
// word longer than what is left of the text gives false.
bool StartsI(const std::string& s, size_t i, const char* w) {
  size_t n = std::strlen(w);
  if (i + n > s.size()) return false;
  for (size_t k = 0; k < n; ++k)
    if (std::toupper(static_cast<unsigned char>(s[i + k])) != w[k]) return false;
  return true;
}

// The width is a minimum: 7 at width 2 gives "07", and a longer number is not cut. Under FM the
// leading zeros are left out.
std::string Pad(long v, int width, bool fm) {
  char buf[32];
  if (fm) std::snprintf(buf, sizeof buf, "%ld", v);
  else std::snprintf(buf, sizeof buf, "%0*ld", width, v);
  return buf;
}

// Oracle's Julian day number ('J') of 1899-12-30, day 0 of TDateTime.
constexpr long kJulianOfDayZero = 2415019;

// Adds the full months before the date to its day: 1 March 2024 gives 1 + 31 + 29 = 61.
int DayOfYear(const DateFields& f) {
  int n = f.day;
  for (int m = 1; m < f.month; ++m) n += MonthDays(f.year, m);
  return n;
}

// 10^0 .. 10^22, the powers of ten a double holds exactly.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
double PowerOfTen(int n) { return n >= 0 && n <= 22 ? kPowersOfTen[n] : std::pow(10.0, n); }

// 10^0 .. 10^18, the powers of ten an int64_t holds.
constexpr auto kIntPowersOfTen = [] {
  std::array<int64_t, 19> p{};
  p[0] = 1;
  for (size_t k = 1; k < p.size(); ++k) p[k] = p[k - 1] * 10;
  return p;
}();

// Half away from zero at `places` decimals, judged on the decimal text so
// that 1.005 rounds to 1.01 as Oracle's decimal numbers do.
double RoundTo(double v, int places) {
  // Neither NaN nor an infinity has decimals to round, and they would not survive the steps below
  // as meaningful numbers.
  if (std::isnan(v) || std::isinf(v)) return v;
  if (places >= 0 && places <= 22) {
    // A value that already is the nearest double of a decimal with at most
    // `places` decimals and 15 digits reads back as that decimal, which
    // rounds to itself (-0 becomes 0, as the text route makes it).
    double scale = kPowersOfTen[places];
    double y = v * scale;
    if (std::fabs(y) < 1e15 && y == std::floor(y) && y / scale == v) return v + 0.0;
  }
  // Fifteen digits hide the binary error, once before scaling and once after. For 1.005 at 2
  // places the product is 100.49999999999999, which prints as 100.5, rounds to 101 and gives 1.01.
  // Without the second pass it would give 1.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  double clean = std::strtod(buf, nullptr);
  // Negative places round to the left of the point: 1250 at -2 becomes 12.5, then 13, then 1300.
  double scale = std::pow(10.0, places);
  double y = clean * scale;
  std::snprintf(buf, sizeof buf, "%.15g", y);
  y = std::strtod(buf, nullptr);
  // The sign is taken off before adding the half, so -2.5 gives -3. Using floor(y + 0.5) for both
  // signs would give -2.
  double r = y < 0 ? -std::floor(-y + 0.5) : std::floor(y + 0.5);
  return r / scale;
}

}  // namespace

double RoundNumber(double v, int places) { return RoundTo(v, places); }

// ---------------------------------------------------------------- NLS

const DateLanguage kBrazilianPortuguese = {
    "BRAZILIAN PORTUGUESE",
    {"JANEIRO", "FEVEREIRO", "MARÇO", "ABRIL", "MAIO", "JUNHO", "JULHO", "AGOSTO", "SETEMBRO", "OUTUBRO",
     "NOVEMBRO", "DEZEMBRO"},
    {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"},
    {"DOMINGO", "SEGUNDA-FEIRA", "TERÇA-FEIRA", "QUARTA-FEIRA", "QUINTA-FEIRA", "SEXTA-FEIRA", "SÁBADO"},
    {"DOM", "SEG", "TER", "QUA", "QUI", "SEX", "SÁB"},
};

namespace {

// The position in a list carries the meaning: months are read with month - 1, and days start at
// Sunday to match DayOfWeek. Names must be in upper case, because CaseLike derives the other forms
// from that and ParseDate compares them with text it has put in upper case.
const DateLanguage kAmerican = {
    "AMERICAN",
    {"JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE", "JULY", "AUGUST", "SEPTEMBER", "OCTOBER", "NOVEMBER",
     "DECEMBER"},
    {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"},
    {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"},
    {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"},
};

const DateLanguage kSpanish = {
    "SPANISH",
    {"ENERO", "FEBRERO", "MARZO", "ABRIL", "MAYO", "JUNIO", "JULIO", "AGOSTO", "SEPTIEMBRE", "OCTUBRE",
     "NOVIEMBRE", "DICIEMBRE"},
    {"ENE", "FEB", "MAR", "ABR", "MAY", "JUN", "JUL", "AGO", "SEP", "OCT", "NOV", "DIC"},
    {"DOMINGO", "LUNES", "MARTES", "MIÉRCOLES", "JUEVES", "VIERNES", "SÁBADO"},
    {"DOM", "LUN", "MAR", "MIÉ", "JUE", "VIE", "SÁB"},
};

// The languages whose names we hold, by the names NLS_DATE_LANGUAGE takes
// (the module speaks Portuguese, Spanish and English).
struct LanguageName {
  const char* name;
  const DateLanguage* language;
};
// Several names may lead to one language. The comparison is exact against the output of Squeeze,
// so entries need upper case and single blanks.
const LanguageName kLanguages[] = {
    {"BRAZILIAN PORTUGUESE", &kBrazilianPortuguese}, {"PORTUGUESE", &kBrazilianPortuguese},
    {"AMERICAN", &kAmerican},                         {"ENGLISH", &kAmerican},
    {"SPANISH", &kSpanish},                           {"LATIN AMERICAN SPANISH", &kSpanish},
    {"MEXICAN SPANISH", &kSpanish},
};

// Other languages Oracle offers.
const char* kOtherLanguages[] = {
    "ARABIC", "BENGALI", "BULGARIAN", "CANADIAN FRENCH", "CATALAN", "CROATIAN", "CZECH", "DANISH", "DUTCH",
    "EGYPTIAN", "ESTONIAN", "FINNISH", "FRENCH", "GERMAN", "GERMAN DIN", "GREEK", "HEBREW", "HUNGARIAN",
    "ICELANDIC", "INDONESIAN", "ITALIAN", "JAPANESE", "KOREAN", "LATVIAN", "LITHUANIAN", "MALAY", "NORWEGIAN",
    "POLISH", "ROMANIAN", "RUSSIAN", "SIMPLIFIED CHINESE", "SLOVAK", "SLOVENIAN", "SWEDISH", "THAI",
    "TRADITIONAL CHINESE", "TURKISH", "UKRAINIAN", "VIETNAMESE"};

// Trims, changes to upper case and reduces runs of blanks, so " latin   american spanish" becomes
// "LATIN AMERICAN SPANISH".
std::string Squeeze(const std::string& s) {
  std::string out;
  for (char c : core::UpperCase(core::Trim(s))) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  return out;
}

// Oracle's rules for the two numeric characters: two distinct characters,
// neither a digit nor '+', '-', '<' or '>'.
bool ValidNumericCharacters(const std::string& v) {
  // The first character becomes the decimal mark and the second the group separator. The size is
  // tested first because both are then read by index, and it counts bytes, so a character of
  // several bytes is not taken as one.
  if (v.size() != 2 || v[0] == v[1]) return false;
  for (char c : v)
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '<' || c == '>') return false;
  return true;
}

// The parameters Oracle lets ALTER SESSION set that the embedded database
// does not keep.
const char* kOtherSessionParameters[] = {
    "NLS_LANGUAGE", "NLS_TERRITORY", "NLS_SORT", "NLS_COMP", "NLS_CALENDAR", "NLS_ISO_CURRENCY",
    "NLS_DUAL_CURRENCY", "NLS_LENGTH_SEMANTICS", "NLS_NCHAR_CONV_EXCP", "NLS_TIMESTAMP_FORMAT",
    "NLS_TIMESTAMP_TZ_FORMAT", "NLS_TIME_FORMAT", "NLS_TIME_TZ_FORMAT", "TIME_ZONE", "CURRENT_SCHEMA",
    "OPTIMIZER_MODE", "SQL_TRACE", "CURSOR_SHARING", "EDITION", "ISOLATION_LEVEL", "GLOBAL_NAMES",
    "SKIP_UNUSABLE_INDEXES", "DDL_LOCK_TIMEOUT", "STATISTICS_LEVEL", "NLS_DATE_FORMAT_MASK"};

}  // namespace

// Has three outcomes: the language, an exception for one that Oracle knows but whose names are not
// held, and nullptr for an unknown name. The callers turn nullptr into the error that suits them,
// ORA-12705 for the session and ORA-12702 for a function argument.
const DateLanguage* FindDateLanguage(const std::string& name) {
  std::string n = Squeeze(name);
  for (const auto& l : kLanguages)
    if (n == l.name) return l.language;
  for (const char* o : kOtherLanguages)
    if (n == o) NotSupported("NLS_DATE_LANGUAGE " + n);
  return nullptr;
}

// The name must already be in upper case. True means that Oracle has the parameter, not that it
// can be set here: SetSessionParameter still refuses those of the second list as not supported.
bool IsSessionParameter(const std::string& name) {
  if (name == "NLS_NUMERIC_CHARACTERS" || name == "NLS_DATE_LANGUAGE" || name == "NLS_DATE_FORMAT" ||
      name == "NLS_CURRENCY")
    return true;
  for (const char* o : kOtherSessionParameters)
    if (name == o) return true;
  return false;
}

// Checks a value completely before it changes nls, so a refused one leaves the session's settings
// as they were.
void SetSessionParameter(Nls& nls, const std::string& name, const std::string& value) {
  // Ends in an exception, and the code below relies on that: after a failed check nothing else
  // stops the bad value or null pointer from being stored.
  auto invalid = [] { Ora(12705, "Cannot access NLS data files or invalid environment specified"); };
  if (name == "NLS_NUMERIC_CHARACTERS") {
    if (!ValidNumericCharacters(value)) invalid();
    nls.decimal = value[0];
    nls.group = value[1];
  } else if (name == "NLS_DATE_LANGUAGE") {
    const DateLanguage* l = FindDateLanguage(value);
    if (!l) invalid();
    nls.language = l;
  } else if (name == "NLS_DATE_FORMAT") {
    if (core::Trim(value).empty()) invalid();
    FormatDate(0, value, nls);  // a bad model fails here, as Oracle checks it
    nls.dateFormat = value;
  } else if (name == "NLS_CURRENCY") {
    if (value.empty() || core::Length(value) > 10) invalid();
    nls.currency = value;
  } else {
    NotSupported("ALTER SESSION SET " + name);
  }
}

// Applies a function's NLS argument to a copy, so base is unchanged for later calls. With use
// Number, NLS_NUMERIC_CHARACTERS = ',.' NLS_CURRENCY = 'R$' sets the decimal mark to a comma, the
// group separator to a point and the currency to R$. A parameter that belongs to the other use
// raises ORA-12702, and if a name is repeated the last value stays.
Nls WithNlsArgument(const Nls& base, const std::string& argument, NlsFor use) {
  auto invalid = [] { Ora(12702, "invalid NLS parameter string used in SQL function"); };
  Nls out = base;
  size_t i = 0;
  const std::string& a = argument;
  auto blanks = [&] { while (i < a.size() && std::isspace(static_cast<unsigned char>(a[i]))) ++i; };
  bool any = false;
  for (;;) {
    blanks();
    if (i >= a.size()) break;
    size_t start = i;
    while (i < a.size() && (std::isalnum(static_cast<unsigned char>(a[i])) || a[i] == '_')) ++i;
    std::string name = core::UpperCase(a.substr(start, i - start));
    blanks();
    if (name.empty() || i >= a.size() || a[i] != '=') invalid();
    ++i;
    blanks();
    std::string value;
    if (i < a.size() && a[i] == '\'') {
      for (++i;; ++i) {
        if (i >= a.size()) invalid();
        if (a[i] == '\'') {
          // A doubled quote stands for one in the value. This step skips the first of the pair and
          // the loop's own step the second; a single quote ends the value instead.
          if (i + 1 < a.size() && a[i + 1] == '\'') { value += '\''; ++i; continue; }
          ++i;
          break;
        }
        value += a[i];
      }
    } else if (i < a.size() && a[i] == '"') {
      size_t end = a.find('"', i + 1);
      if (end == std::string::npos) invalid();
      value = a.substr(i + 1, end - i - 1);
      i = end + 1;
    } else {
      // An unquoted value runs to the next parameter name (languages have blanks).
      size_t end = i;
      while (end < a.size()) {
        size_t k = end;
        while (k < a.size() && std::isspace(static_cast<unsigned char>(a[k]))) ++k;
        size_t w = k;
        while (w < a.size() && (std::isalnum(static_cast<unsigned char>(a[w])) || a[w] == '_')) ++w;
        size_t e = w;
        while (e < a.size() && std::isspace(static_cast<unsigned char>(a[e]))) ++e;
        // A word followed by "=" is the next parameter's name and not part of this value. For
        // SPANISH NLS_CALENDAR=X the value therefore ends after SPANISH. Requiring a blank before
        // the word means that the first word is taken as value in any case.
        if (k > end && e < a.size() && a[e] == '=') break;
        // Moves past the word, or past one character where there is none. Without that second
        // choice, punctuation in an unquoted value would keep the loop in place forever.
        end = w > k ? w : k + 1;
      }
      value = core::Trim(a.substr(i, end - i));
      i = end;
    }
    any = true;
    if (use == NlsFor::Number && name == "NLS_NUMERIC_CHARACTERS") {
      if (!ValidNumericCharacters(value)) invalid();
      out.decimal = value[0];
      out.group = value[1];
    } else if (use == NlsFor::Number && name == "NLS_CURRENCY") {
      if (value.empty() || core::Length(value) > 10) invalid();
      out.currency = value;
    } else if (use == NlsFor::Number && (name == "NLS_ISO_CURRENCY" || name == "NLS_DUAL_CURRENCY")) {
      NotSupported(name + " argument");
    } else if (use == NlsFor::Date && name == "NLS_DATE_LANGUAGE") {
      const DateLanguage* l = FindDateLanguage(value);
      if (!l) invalid();
      out.language = l;
    } else if (use == NlsFor::Date && name == "NLS_CALENDAR") {
      NotSupported("NLS_CALENDAR argument");
    } else {
      invalid();
    }
  }
  // An argument of nothing but blanks names no parameter and is an error, not a request for the
  // defaults.
  if (!any) invalid();
  return out;
}

// ---------------------------------------------------------------- dates

namespace {

// Elements of Oracle's date format models that the embedded database does
// not produce or read. Longer names first: the first that matches wins.
const char* kDateElementsNotHeld[] = {
    "SYYYY", "SYEAR", "YEAR", "Y,YYY", "IYYY", "IYY", "IY", "SCC", "CC", "RM", "IW", "B.C.", "A.D.", "BC", "AD", "TZH", "TZM", "TZR", "TZD", "TS", "DL", "DS", "FF", "EE", "E", "SPTH", "THSP", "SP",
    "TH", "W", "I"};

// Raises the right error for an element at model[i] that the caller does
// not handle: a name of Oracle's is not supported here, anything else is
// not a date format.
[[noreturn]] void BadDateElement(const std::string& model, size_t i) {
  // The order of the list decides which name the message gives: "EE" has to come before "E" to be
  // reported whole.
  for (const char* e : kDateElementsNotHeld)
    if (StartsI(model, i, e)) NotSupported("date format element " + std::string(e));
  Ora(1821, "date format not recognized");
}

}  // namespace

// Walks the model once from left to right. Quoted text and characters other than letters are
// copied, and the rest has to be a known element. On 5 March in Portuguese, FMDD "de" Month gives
// "5 de Março". Time is shown to the nearest second, since the fields come from ToFields.
std::string FormatDate(double dt, const std::string& model, const Nls& nls) {
  const DateLanguage& lang = *nls.language;
  DateFields f = ToFields(dt);
  std::string out;
  bool fm = false;
  size_t i = 0;
  while (i < model.size()) {
    char c = model[i];
    if (c == '"') {
      size_t end = model.find('"', i + 1);
      if (end == std::string::npos) Ora(1821, "date format not recognized");
      out += model.substr(i + 1, end - i - 1);
      i = end + 1;
      continue;
    }
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      out += c;
      ++i;
      continue;
    }
    std::string piece;
    // Moves past a matched element and keeps it as the model wrote it, because CaseLike needs that
    // spelling. So padded and CaseLike are called after the take that set piece.
    auto take = [&](const char* w) {
      if (!StartsI(model, i, w)) return false;
      piece = model.substr(i, std::strlen(w));
      i += std::strlen(w);
      return true;
    };
    auto padded = [&](const char* name, size_t width) {
      std::string n = CaseLike(name, piece);
      // Fills with blanks up to the longest name of the language, so columns line up: MAIO gets
      // five blanks to reach the nine characters of FEVEREIRO.
      if (!fm) while (core::Length(n) < width) n += ' ';
      return n;
    };
    // A second FM in the model switches the padding on again for what follows.
    if (take("FM")) { fm = !fm; continue; }
    // The order of this chain is part of its meaning, since the first match wins: YYYY stands
    // before YYY, MONTH before MON, DDD before DD, HH24 before HH and SSSSS before SS. YEAR and
    // Y,YYY are refused before Y could take their first letter, as DL and DS are before D. The
    // 12-hour elements show hour 0 as 12 and 13 as 01, and AM or PM follows the time, not the
    // spelling in the model.
    if (take("YYYY") || take("RRRR")) out += Pad(f.year, 4, fm);
    else if (take("YYY")) out += Pad(f.year % 1000, 3, fm);
    else if (take("YY") || take("RR")) out += Pad(f.year % 100, 2, fm);
    else if (StartsI(model, i, "YEAR") || StartsI(model, i, "Y,YYY")) BadDateElement(model, i);
    else if (take("Y")) out += Pad(f.year % 10, 1, fm);
    else if (take("MONTH")) out += padded(lang.months[f.month - 1], Longest(lang.months, 12));
    else if (take("MON")) out += CaseLike(lang.monthAbbrevs[f.month - 1], piece);
    else if (take("MM")) out += Pad(f.month, 2, fm);
    else if (take("DDD")) out += Pad(DayOfYear(f), 3, fm);
    else if (take("DD")) out += Pad(f.day, 2, fm);
    else if (take("DAY")) out += padded(lang.days[DayOfWeek(dt)], Longest(lang.days, 7));
    else if (take("DY")) out += CaseLike(lang.dayAbbrevs[DayOfWeek(dt)], piece);
    else if (StartsI(model, i, "DL") || StartsI(model, i, "DS")) BadDateElement(model, i);
    else if (take("D")) out += std::to_string(DayOfWeek(dt) + 1);
    else if (take("HH24")) out += Pad(f.hour, 2, fm);
    else if (take("HH12") || take("HH")) out += Pad(f.hour % 12 == 0 ? 12 : f.hour % 12, 2, fm);
    else if (take("MI")) out += Pad(f.minute, 2, fm);
    else if (take("SSSSS")) out += Pad(f.hour * 3600 + f.minute * 60 + f.second, 5, fm);
    else if (take("SS")) out += Pad(f.second, 2, fm);
    else if (take("A.M.") || take("P.M.")) out += f.hour < 12 ? "A.M." : "P.M.";
    else if (take("AM") || take("PM")) out += f.hour < 12 ? "AM" : "PM";
    else if (take("A.D.") || take("B.C.")) out += "A.D.";
    else if (take("AD") || take("BC")) out += "AD";
    else if (take("Q")) out += std::to_string((f.month - 1) / 3 + 1);
    else if (take("WW")) out += Pad((DayOfYear(f) - 1) / 7 + 1, 2, fm);
    else if (take("J")) out += std::to_string(static_cast<long>(std::floor(dt)) + kJulianOfDayZero);
    else BadDateElement(model, i);
  }
  return out;
}

// Reads the text along the model into separate fields, then lets J, DDD and SSSSS replace the
// fields they determine, applies AM/PM and checks the ranges last. What the model does not mention
// takes defaults: "10:30" with HH24:MI gives 10:30 on the first day of the current month.
double ParseDate(const std::string& text, const std::string& model, const Nls& nls) {
  const DateLanguage& lang = *nls.language;
  DateFields now = ToFields(core::Now());
  DateFields f;
  f.year = now.year;
  f.month = now.month;
  f.day = 1;
  bool pm = false, twelve = false;
  // The value -1 means that the element did not occur; a number read from the text replaces it.
  long julian = -1, dayOfYear = -1, secondsOfDay = -1;
  size_t i = 0, t = 0;
  auto skipBlanks = [&]() { while (t < text.size() && text[t] == ' ') ++t; };
  // Takes at most maxDigits digits and is content with fewer, so DDMMYYYY can split 15032026 into
  // 15, 3 and 2026 without separators. A minus sign does not count towards the width, and a
  // missing digit raises ORA-01858.
  auto number = [&](int maxDigits) {
    skipBlanks();
    size_t start = t;
    bool neg = false;
    if (t < text.size() && text[t] == '-') { neg = true; ++t; ++start; }
    while (t < text.size() && t - start < static_cast<size_t>(maxDigits) &&
           std::isdigit(static_cast<unsigned char>(text[t])))
      ++t;
    if (t == start) Ora(1858, "a non-numeric character was found where a numeric was expected");
    long v = std::atol(text.substr(start, t - start).c_str());
    return neg ? -v : v;
  };
  // A month by its name: MONTH, MON and MM all take the full name or the
  // abbreviation, as Oracle's format matching rules allow.
  auto monthName = [&]() {
    skipBlanks();
    // Full names are tried before abbreviations. Otherwise MAR would match the start of MARÇO and
    // leave "ÇO" in the text to fail at the next element.
    for (const char* const* names : {lang.months, lang.monthAbbrevs}) {
      for (int k = 0; k < 12; ++k) {
        std::string n = names[k];
        std::string candidate = core::UpperCase(core::Copy(text.substr(t), 1, static_cast<long>(core::Length(n))));
        if (candidate == n) {
          // Moves by the bytes that the text itself uses for the name, because t is a byte
          // position while core::Length counts characters.
          t += core::Copy(text.substr(t), 1, static_cast<long>(core::Length(n))).size();
          return k + 1;
        }
      }
    }
    Ora(1843, "not a valid month");
  };
  auto atLetter = [&]() {
    skipBlanks();
    return t < text.size() && (std::isalpha(static_cast<unsigned char>(text[t])) || (text[t] & 0x80));
  };
  while (i < model.size()) {
    char c = model[i];
    if (c == '"') {
      size_t end = model.find('"', i + 1);
      if (end == std::string::npos) Ora(1821, "date format not recognized");
      std::string lit = model.substr(i + 1, end - i - 1);
      // Quoted text has to match exactly, including its case, unlike the punctuation below, which
      // can stand for other punctuation.
      if (text.compare(t, lit.size(), lit) == 0) t += lit.size();
      else Ora(1861, "literal does not match format string");
      i = end + 1;
      continue;
    }
    // Punctuation in the model uses up one such character of the text. If the text has a letter or
    // digit there instead, a blank in the model is passed over and anything else raises ORA-01861.
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      // Oracle lets any punctuation in the text stand for the model's.
      if (t < text.size() && !std::isalnum(static_cast<unsigned char>(text[t]))) ++t;
      else if (t < text.size() && c != ' ') Ora(1861, "literal does not match format string");
      ++i;
      continue;
    }
    if (t >= text.size()) break;  // the text may end early: the rest takes defaults
    auto take = [&](const char* w) {
      if (!StartsI(model, i, w)) return false;
      i += std::strlen(w);
      return true;
    };
    // Changes nothing when reading, because number already accepts missing leading zeros and skips
    // blanks.
    if (take("FM")) continue;
    if (StartsI(model, i, "FX")) NotSupported("date format modifier FX");
    if (take("YYYY") || take("RRRR")) {
      size_t s0 = t;
      f.year = static_cast<int>(number(4));
      // Here i is already past the element, so i - 4 is where it began. With RRRR a short 26
      // becomes 2026 and 75 becomes 1975, while YYYY keeps 26 as the year 26. YY takes the current
      // century, and RR splits at 50 as RRRR does.
      if (t - s0 <= 2 && StartsI(model, i - 4, "RRRR")) f.year += f.year < 50 ? 2000 : 1900;
    } else if (take("YY")) f.year = now.year / 100 * 100 + static_cast<int>(number(2));
    else if (take("RR")) { int y = static_cast<int>(number(2)); f.year = y < 50 ? 2000 + y : 1900 + y; }
    else if (take("MONTH") || take("MON")) f.month = monthName();
    else if (take("MM")) f.month = atLetter() ? monthName() : static_cast<int>(number(2));
    else if (take("DDD")) dayOfYear = number(3);
    else if (take("DD")) f.day = static_cast<int>(number(2));
    else if (take("HH24")) f.hour = static_cast<int>(number(2));
    else if (take("HH12") || take("HH")) { f.hour = static_cast<int>(number(2)); twelve = true; }
    else if (take("MI")) f.minute = static_cast<int>(number(2));
    else if (take("SSSSS")) secondsOfDay = number(5);
    else if (take("SS")) f.second = static_cast<int>(number(2));
    else if (take("A.M.") || take("P.M.") || take("AM") || take("PM")) {
      // Either form in the text answers either form in the model.
      skipBlanks();
      // Records what the text says; it takes effect near the end, and then just for hours read
      // with HH12 or HH.
      if (StartsI(text, t, "P.M.") || StartsI(text, t, "A.M.")) {
        pm = StartsI(text, t, "P.M.");
        t += 4;
      } else if (StartsI(text, t, "PM") || StartsI(text, t, "AM")) {
        pm = StartsI(text, t, "PM");
        t += 2;
      } else {
        Ora(1855, "AM/A.M. or PM/P.M. required");
      }
    } else if (take("J")) julian = number(7);
    else {
      // Elements TO_CHAR writes but TO_DATE here does not read.
      for (const char* e : {"DAY", "DY", "D", "Q", "WW", "YYY", "Y"})
        if (StartsI(model, i, e)) NotSupported("date format element " + std::string(e) + " in TO_DATE");
      BadDateElement(model, i);
    }
  }
  skipBlanks();
  // The model may be longer than the text, but text left over is an error. ImplicitDate depends on
  // this to reject a form that reads just the beginning.
  if (t < text.size()) Ora(1830, "date format picture ends before converting entire input string");
  // A day number settles year, month and day together, whatever other elements read: 2415019 gives
  // 1899-12-30.
  if (julian >= 0) {
    if (julian < 1 || julian > 5373484) Ora(1854, "julian date must be between 1 and 5373484");
    DateFields d = ToFields(static_cast<double>(julian - kJulianOfDayZero));
    f.year = d.year;
    f.month = d.month;
    f.day = d.day;
  }
  // Comes after the Julian day because it needs the final year. Day 60 is 29 February in 2024 but
  // 1 March in 2023. Month and day are set to 1 January first, so that the count has the right
  // start.
  if (dayOfYear >= 0) {
    bool leap = MonthDays(f.year, 2) == 29;
    if (dayOfYear < 1 || dayOfYear > (leap ? 366 : 365)) Ora(1848, "day of year must be between 1 and 365 (366 for leap year)");
    f.month = 1;
    f.day = 1;
    DateFields d = ToFields(FromFields(f) + static_cast<double>(dayOfYear - 1));
    f.month = d.month;
    f.day = d.day;
  }
  // Replaces hour, minute and second together: 37845 gives 10:30:45.
  if (secondsOfDay >= 0) {
    if (secondsOfDay > 86399) Ora(1853, "seconds in day must be between 0 and 86399");
    f.hour = static_cast<int>(secondsOfDay / 3600);
    f.minute = static_cast<int>(secondsOfDay / 60 % 60);
    f.second = static_cast<int>(secondsOfDay % 60);
  }
  if (twelve) {
    // The range is tested before the remainder is taken, which would turn a 13 into 1. Then 12 AM
    // becomes 0 and 12 PM becomes 12.
    if (f.hour < 1 || f.hour > 12) Ora(1849, "hour must be between 1 and 12");
    f.hour = f.hour % 12 + (pm ? 12 : 0);
  }
  // FromFields does no checking, so wrong fields must be stopped here. The month is tested before
  // the day because MonthDays needs a valid month.
  if (f.year < 1 || f.year > 9999) Ora(1841, "(full) year must be between -4713 and +9999, and not be 0");
  if (f.month < 1 || f.month > 12) Ora(1843, "not a valid month");
  if (f.day < 1 || f.day > MonthDays(f.year, f.month)) Ora(1847, "day of month must be between 1 and last day of month");
  if (f.hour < 0 || f.hour > 23) Ora(1850, "hour must be between 0 and 23");
  if (f.minute < 0 || f.minute > 59) Ora(1851, "minutes must be between 0 and 59");
  if (f.second < 0 || f.second > 59) Ora(1852, "seconds must be between 0 and 59");
  return FromFields(f);
}

// Tries the session's own format first and then the fixed forms, and the first that reads the
// entire text wins. "2026-03-15" fails DD/MM/YYYY because after the 20 a digit stands where the
// model has a slash, and is read by a later form. When nothing fits, the result is false and out
// is unchanged.
bool ImplicitDate(const std::string& text, const Nls& nls, double& out) {
  static const char* kForms[] = {"DD/MM/YYYY HH24:MI:SS", "DD/MM/YYYY HH24:MI", "YYYY-MM-DD HH24:MI:SS",
                                 "YYYY-MM-DD"};
  std::string s = core::Trim(text);
  if (s.empty()) return false;
  std::vector<std::string> forms{nls.dateFormat};
  for (const char* f : kForms) forms.push_back(f);
  for (const auto& f : forms) {
    try {
      out = ParseDate(s, f, nls);
      return true;
    } catch (const EOracleError&) {
    }
  }
  return false;
}

// ---------------------------------------------------------------- numbers

std::string NumberText(double value, const Nls& nls) {
  // Handled first because the removal of the leading zero below is meant for fractions, and
  // because a negative zero would print as "-0".
  if (value == 0) return "0";
  char buf[64];
  // From 1e15 on, %.15g changes to an exponent, so whole numbers are printed in full here.
  if (std::fabs(value) >= 1e15 && value == std::floor(value) && std::fabs(value) < 1e38) {
    std::snprintf(buf, sizeof buf, "%.0f", value);
    return buf;
  }
  std::snprintf(buf, sizeof buf, "%.15g", value);
  std::string s = buf;
  // Small fractions also come with an exponent: 0.00001 prints as 1e-05, is written out with 20
  // decimals and loses its trailing zeros, ending as ".00001" after the next step.
  if (s.find('e') != std::string::npos) {
    double v = std::strtod(buf, nullptr);
    std::snprintf(buf, sizeof buf, "%.20f", v);
    s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  if (s.rfind("0.", 0) == 0) s.erase(0, 1);
  else if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
  // The session's decimal mark goes in last, because the steps above look for a point.
  for (auto& c : s)
    if (c == '.') c = nls.decimal;
  return s;
}

std::string FormatNumber(double value, const std::string& modelIn, const Nls& nls) {
  std::string model;
  for (char c : modelIn) model += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  bool fm = false;
  // The marks are removed from the outside in: FM, then MI or S, then $ or L. What remains may
  // hold just digit places, group separators and one decimal mark, which the loop below checks.
  if (model.rfind("FM", 0) == 0) { fm = true; model.erase(0, 2); }
  bool trailingMinus = false, leadingS = false, trailingS = false;
  if (model.size() >= 2 && model.compare(model.size() - 2, 2, "MI") == 0) { trailingMinus = true; model.resize(model.size() - 2); }
  if (!model.empty() && model[0] == 'S') { leadingS = true; model.erase(0, 1); }
  else if (!model.empty() && model.back() == 'S') { trailingS = true; model.pop_back(); }
  std::string prefix;
  if (!model.empty() && model[0] == '$') { prefix = "$"; model.erase(0, 1); }
  else if (!model.empty() && model[0] == 'L') { prefix = nls.currency; model.erase(0, 1); }
  size_t dec = std::string::npos;
  for (size_t k = 0; k < model.size(); ++k) {
    char c = model[k];
    if (c == 'D' || c == '.') {
      if (dec != std::string::npos) Ora(1481, "invalid number format model");
      dec = k;
    } else if (!(c == '9' || c == '0' || c == 'G' || c == ',')) {
      for (const char* e : {"EEEE", "RN", "TM", "PR", "B", "C", "U", "V", "X"})
        if (model.compare(k, std::strlen(e), e) == 0) NotSupported("number format element " + std::string(e));
      Ora(1481, "invalid number format model");
    }
  }
  std::string intModel = model.substr(0, dec);
  std::string fracModel = dec == std::string::npos ? "" : model.substr(dec + 1);
  int intDigits = 0, fracDigits = 0, zeroFrom = -1;
  for (char c : intModel) {
    if (c == '9' || c == '0') {
      // Remembers how many places stand before the first 0, since from there on zeros are printed.
      // In 990 that is 2, leaving one forced digit; in 0999 it is 0, and four are forced.
      if (c == '0' && zeroFrom < 0) zeroFrom = intDigits;
      ++intDigits;
    }
  }
  for (char c : fracModel)
    if (c == '9' || c == '0') ++fracDigits;
  double r = RoundTo(std::fabs(value), fracDigits);
  // Judged after rounding, so -0.004 with two decimals prints as zero without a minus sign.
  bool negative = value < 0 && r != 0;
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", fracDigits, r);
  std::string digits = buf;
  std::string ip = digits.substr(0, digits.find('.'));
  std::string fp = fracDigits ? digits.substr(digits.find('.') + 1) : "";
  // A lone zero before the point takes up no place, so 0.5 under 9D99 shows a blank and ".50". A 0
  // in the model brings the digit back through minDigits.
  if (ip == "0") ip.clear();
  int width = static_cast<int>(model.size()) + 1 + static_cast<int>(prefix.size());
  // A number with too many digits is shown as "#" over the full width, including the sign's place.
  // It is tested on the rounded value, so 999.6 under 999 becomes 1000 and prints "####".
  if (static_cast<int>(ip.size()) > intDigits) return std::string(static_cast<size_t>(width), '#');
  int minDigits = zeroFrom < 0 ? 0 : intDigits - zeroFrom;
  if (ip.empty() && fracDigits == 0 && minDigits == 0) minDigits = 1;  // zero prints "0"
  while (static_cast<int>(ip.size()) < minDigits) ip = "0" + ip;
  // Integer part, right to left over the model.
  std::string intOut;
  int di = static_cast<int>(ip.size()) - 1;
  for (int k = static_cast<int>(intModel.size()) - 1; k >= 0; --k) {
    char c = intModel[k];
    if (c == '9' || c == '0') {
      if (di >= 0) intOut.insert(intOut.begin(), ip[di--]);
      else if (!fm) intOut.insert(intOut.begin(), ' ');
    } else if (c == 'G' || c == ',') {
      // A separator is written while digits remain to its left. For 12 under 9G999 its place is
      // blank, or left out under FM. The letter G takes the session's character and a comma stays
      // a comma.
      if (di >= 0) intOut.insert(intOut.begin(), c == 'G' ? nls.group : ',');
      else if (!fm) intOut.insert(intOut.begin(), ' ');
    }
  }
  std::string fracOut;
  if (dec != std::string::npos) {
    fracOut += model[dec] == 'D' ? nls.decimal : '.';
    size_t fi = 0;
    for (char c : fracModel)
      if (c == '9' || c == '0') fracOut += fp[fi++];
    if (fm) {
      // FM drops the trailing zeros that '9' places would print.
      size_t keep = fracOut.size();
      size_t pos = fracModel.size();
      std::string places;
      for (char c : fracModel)
        if (c == '9' || c == '0') places += c;
      size_t p = places.size();
      // Stops at the first 0 place or digit other than zero, and at the latest at the decimal
      // mark, which stays: 12 under FM990D99 prints "12,".
      while (p > 0 && places[p - 1] == '9' && fracOut[keep - 1] == '0') { --keep; --p; }
      fracOut.resize(keep);
      (void)pos;
    }
  }
  // The sign takes the place just left of the first digit.
  size_t firstNonBlank = intOut.find_first_not_of(' ');
  std::string lead = firstNonBlank == std::string::npos ? intOut : intOut.substr(0, firstNonBlank);
  std::string body = firstNonBlank == std::string::npos ? "" : intOut.substr(firstNonBlank);
  std::string out;
  // Blanks of unused places go before the sign, so -5 under 999 gives "  -5". Without an S, a
  // positive number gets a blank where the minus would be, which keeps both the same width; FM
  // removes it.
  if (leadingS) out = lead + (negative ? "-" : "+") + prefix + body + fracOut;
  else if (trailingS) out = lead + prefix + body + fracOut + (negative ? "-" : "+");
  else if (trailingMinus) out = lead + prefix + body + fracOut + (negative ? "-" : (fm ? "" : " "));
  else out = lead + (negative ? "-" : (fm ? "" : " ")) + prefix + body + fracOut;
  return out;
}

namespace {

// TO_NUMBER without a model: [blanks][sign]digits[decimal digits][E[sign]digits][blanks].
double PlainNumber(const std::string& text, char decimal) {
  // Copies the accepted characters into clean with a point as decimal mark. Since strtod sees just
  // that copy, the forms it would also accept, such as hexadecimal or "inf", are refused as
  // ORA-01722.
  auto invalid = [] { Ora(1722, "invalid number"); };
  size_t i = 0, n = text.size();
  while (i < n && text[i] == ' ') ++i;
  while (n > i && text[n - 1] == ' ') --n;
  std::string clean;
  if (i < n && (text[i] == '+' || text[i] == '-')) clean += text[i++];
  size_t digits = 0;
  while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) { clean += text[i++]; ++digits; }
  if (i < n && text[i] == decimal) {
    clean += '.';
    ++i;
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) { clean += text[i++]; ++digits; }
  }
  // Digits on both sides of the mark are counted together, so ".5" and "5." are numbers but a mark
  // alone is not.
  if (digits == 0) invalid();
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    clean += 'e';
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) clean += text[i++];
    size_t exp = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) { clean += text[i++]; ++exp; }
    if (exp == 0) invalid();
  }
  if (i != n) invalid();
  double v = std::strtod(clean.c_str(), nullptr);
  if (std::isinf(v)) Ora(1426, "numeric overflow");
  return v;
}

}  // namespace

double ParseNumber(const std::string& textIn, const std::string& model, const Nls& nls) {
  if (model.empty()) return PlainNumber(textIn, nls.decimal);
  std::string text = core::Trim(textIn);
  std::string clean;
  bool modelDot = model.find('.') != std::string::npos;
  // A point in the model fixes point and comma as the marks; otherwise the session's apply. Thus
  // "1.234,56" under 9G999D99 with comma and point for the session is cleaned to 1234.56.
  char decimal = modelDot ? '.' : nls.decimal;
  char group = modelDot ? ',' : nls.group;
  bool hasGroupInModel = model.find('G') != std::string::npos || model.find('g') != std::string::npos ||
                         model.find(',') != std::string::npos;
  bool currency = model.find('L') != std::string::npos || model.find('l') != std::string::npos;
  // The currency is accepted at the start of the text or right after a sign.
  if (currency && text.rfind(nls.currency, 0) == 0) text.erase(0, nls.currency.size());
  else if (currency && text.size() > 1 && (text[0] == '-' || text[0] == '+') &&
           text.compare(1, nls.currency.size(), nls.currency) == 0)
    text.erase(1, nls.currency.size());
  for (char c : text) {
    if (c == decimal) clean += '.';
    else if (c == group && hasGroupInModel) continue;
    else if (c == '$' && model.find('$') != std::string::npos) continue;
    else clean += c;
  }
  if (clean.empty()) Ora(1722, "invalid number");
  bool neg = false;
  if (clean.back() == '-') { neg = true; clean.pop_back(); }
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(clean.c_str(), &end);
  // This parser uses strtod directly on the cleaned text, so the letters of hexadecimal numbers,
  // infinities, NaN and exponents are excluded here by hand.
  if (end == clean.c_str() || *end != '\0' || clean.find_first_of("xXnNiIeE") != std::string::npos)
    Ora(1722, "invalid number");
  // The text holds no more digits on either side of the point than the
  // model has places for.
  std::string upper = core::UpperCase(model);
  for (const char* e : {"EEEE", "RN", "TM", "X", "V", "C", "U", "B", "PR"})
    if (upper.find(e) != std::string::npos) NotSupported("number format element " + std::string(e) + " in TO_NUMBER");
  size_t modelPoint = upper.find_first_of("D.");
  size_t textPoint = clean.find('.');
  auto places = [](const std::string& s, size_t from, size_t to) {
    size_t n = 0;
    for (size_t i = from; i < to && i < s.size(); ++i) n += s[i] == '9' || s[i] == '0' || std::isdigit(static_cast<unsigned char>(s[i]));
    return n;
  };
  // Without a decimal mark the position is npos, and adding 1 would wrap to 0 and count the whole
  // digits as decimals, so that case is answered with 0. As an example, "1234" under 999 has four
  // digits for three places and raises ORA-01722.
  size_t intModel = places(upper, 0, modelPoint), fracModel = modelPoint == std::string::npos ? 0 : places(upper, modelPoint + 1, upper.size());
  size_t intText = places(clean, 0, textPoint), fracText = textPoint == std::string::npos ? 0 : places(clean, textPoint + 1, clean.size());
  if (intText > intModel || fracText > fracModel) Ora(1722, "invalid number");
  return neg ? -v : v;
}

// ---------------------------------------------------------------- values into columns

bool PrecisionFits(bool integer, int64_t i, double d, int precision, int scale) {
  // A value fits when its size is below 10^(precision - scale): for precision 5 and scale 2 that
  // is below 1000.
  if (integer && precision - scale >= 0 && precision - scale <= 18) {
    // Exactly: past 2^53 a double would take 10^k - 1 for 10^k.
    const int64_t limit = kIntPowersOfTen[static_cast<size_t>(precision - scale)];
    return i < limit && i > -limit;
  }
  // A NaN compares false and so passes this test; IntoNumber turns it away before calling.
  return !(std::fabs(integer ? static_cast<double>(i) : d) >= PowerOfTen(precision - scale));
}

// Rounds v in place to the column's scale and tells whether it fits. On false v may already hold
// the rounded value, so a caller that needs the original must keep it.
bool IntoNumber(BoundNumber& v, int precision, int scale, bool key) {
  if (key) {
    const int64_t limit = kIntPowersOfTen[static_cast<size_t>(std::clamp(precision, 0, 18))];
    if (v.integer) return v.i < limit && v.i > -limit;
    double d = v.d;
    if (d != std::floor(d)) d = RoundTo(d, 0);
    // Written as a negated comparison so that NaN is refused along with values that are too large.
    // The limit is at most 10^18, so the conversion to int64_t cannot overflow.
    if (!(std::fabs(d) < static_cast<double>(limit))) return false;
    v = {true, static_cast<int64_t>(d), 0};
    return true;
  }
  // A whole number needs no rounding at any scale but a negative one.
  if (!v.integer || (scale != kNoScale && scale < 0)) {
    double d = v.integer ? static_cast<double>(v.i) : v.d;
    if (std::isnan(d)) return false;
    if (scale != kNoScale && (scale < 0 || d != std::floor(d))) d = RoundTo(d, scale);
    // Whole results below 9.0e15, which is under 2^53, become integers without loss: 12.0 is kept
    // as 12. With scale 2, 12.345 becomes 12.35 and stays a double.
    if (d == std::floor(d) && std::fabs(d) < 9.0e15) v = {true, static_cast<int64_t>(d), 0};
    else v = {false, 0, d};
  }
  return precision <= 0 || scale == kNoScale || PrecisionFits(v.integer, v.i, v.d, precision, scale);
}

// Gives the bound below which a whole number fits without being changed, in agreement with
// IntoNumber: precision 5 and scale 2 give 1000. A negative scale gives 0, which no size lies
// below, because such values need rounding. UINT64_MAX means no limit that a 64-bit integer could
// reach, as with more than 18 digits.
uint64_t WholeLimit(int precision, int scale, bool key) {
  if (key) return static_cast<uint64_t>(kIntPowersOfTen[static_cast<size_t>(std::clamp(precision, 0, 18))]);
  if (scale != kNoScale && scale < 0) return 0;
  if (precision <= 0 || scale == kNoScale) return UINT64_MAX;
  const int digits = precision - scale;
  if (digits < 0) return 1;  // only 0 has no digit before the point
  if (digits > 18) return UINT64_MAX;
  return static_cast<uint64_t>(kIntPowersOfTen[static_cast<size_t>(digits)]);
}

// The size counts characters. Text has at least as many bytes as characters, so a byte count
// within the size settles it without counting; "Ação" has 6 bytes but fits in 4. The size must not
// be negative, since the cast would make it huge.
bool TextFits(std::string_view text, int size) {
  return text.size() <= static_cast<size_t>(size) || core::Length(text) <= static_cast<size_t>(size);
}

}  // namespace db::oracle
