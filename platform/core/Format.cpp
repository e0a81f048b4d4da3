// FormatFloat, FormatDateTime, FormatMaskText and the StrTo* parsers, with
// the original runtime's rules.
//
// Numbers are first written as 15 significant decimal digits and then rounded
// half away from zero on that text, as the original does: 1.005 shows as
// "1,01" with "0.00" although the double is slightly below 1.005.
#include "platform/core/Format.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"

namespace core {

// ---------------------------------------------------------------------------
// Settings

FormatSettings& ModuleFormatSettings() {
  static FormatSettings fs;
  return fs;
}

const FormatSettings& DotFormatSettings() {
  static const FormatSettings fs = [] {
    FormatSettings f;
    f.DecimalSeparator = '.';
    f.ThousandSeparator = ',';
    return f;
  }();
  return fs;
}

namespace {

// ---------------------------------------------------------------------------
// Decimal text of a double: digits without leading or trailing zeros and the
// position of the decimal point (value = 0.d1d2d3... x 10^point).

struct Decimal {
  std::string digits;  // empty for zero
  int point = 0;
  bool negative = false;
};

Decimal ToDecimal(double v, int precision = 15) {
  Decimal d;
  d.negative = std::signbit(v);
  v = std::fabs(v);
  if (v == 0.0 || !std::isfinite(v)) return d;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", precision - 1, v);
  // buf: "d.ddddde+XX"
  std::string digits;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits += *p;
  int exp = std::atoi(p + 1);
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  d.digits = digits;
  d.point = exp + 1;
  if (d.digits.empty()) d.point = 0;
  return d;
}

// Keeps `keep` digits, rounding half away from zero on the digit text.
void RoundDigits(Decimal& d, int keep) {
  if (keep >= static_cast<int>(d.digits.size())) return;
  if (keep < 0) {
    d.digits.clear();
    d.point = 0;
    return;
  }
  bool up = d.digits[static_cast<size_t>(keep)] >= '5';
  d.digits.resize(static_cast<size_t>(keep));
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') d.digits[static_cast<size_t>(i--)] = '0';
    if (i >= 0) {
      ++d.digits[static_cast<size_t>(i)];
    } else {
      d.digits.insert(d.digits.begin(), '1');
      ++d.point;
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) d.point = 0;
}

void RoundDecimals(Decimal& d, int decimals) {
  if (d.digits.empty()) return;
  RoundDigits(d, d.point + decimals);
}

// Integer digits ("" for a value below one).
std::string IntDigits(const Decimal& d) {
  if (d.point <= 0) return "";
  std::string s = d.digits.substr(0, std::min<size_t>(d.digits.size(), static_cast<size_t>(d.point)));
  s.append(static_cast<size_t>(d.point) - s.size(), '0');
  return s;
}

// Fraction digits, without trailing zeros.
std::string FracDigits(const Decimal& d) {
  if (d.digits.empty()) return "";
  if (d.point >= static_cast<int>(d.digits.size())) return "";
  if (d.point >= 0) return d.digits.substr(static_cast<size_t>(d.point));
  return std::string(static_cast<size_t>(-d.point), '0') + d.digits;
}

std::string GroupThousands(const std::string& digits, char sep) {
  std::string out;
  size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    out += digits[i];
    size_t left = n - 1 - i;
    if (left > 0 && left % 3 == 0) out += sep;
  }
  return out;
}

// ---------------------------------------------------------------------------
// FormatFloat

std::vector<std::string> SplitSections(const std::string& mask) {
  std::vector<std::string> sections(1);
  char quote = 0;
  for (char c : mask) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      sections.emplace_back();
      continue;
    }
    sections.back() += c;
  }
  return sections;
}

struct SectionInfo {
  int intPlaces = 0;     // "0" and "#" before the decimal point
  int intMin = 0;        // digits forced by the first "0"
  int fracPlaces = 0;    // places after the decimal point
  int fracMin = 0;       // up to the last "0" after the point
  bool thousands = false;
  bool scientific = false;
  bool hasPoint = false;
};

SectionInfo ScanSection(const std::string& s) {
  SectionInfo info;
  int firstZero = -1;
  bool afterPoint = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"' || c == '\'') {
      size_t e = s.find(c, i + 1);
      i = e == std::string::npos ? s.size() : e;
    } else if (c == '0' || c == '#') {
      if (afterPoint) {
        ++info.fracPlaces;
        if (c == '0') info.fracMin = info.fracPlaces;
      } else {
        if (c == '0' && firstZero < 0) firstZero = info.intPlaces;
        ++info.intPlaces;
      }
    } else if (c == '.') {
      if (!afterPoint) info.hasPoint = true;
      afterPoint = true;
    } else if (c == ',') {
      info.thousands = true;
    } else if ((c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
      info.scientific = true;
      break;
    }
  }
  info.intMin = firstZero < 0 ? 0 : info.intPlaces - firstZero;
  return info;
}

// Writes a value into a section: integer digits fill the integer places from
// the right (extra digits go at the first place), fraction digits the
// fraction places from the left; literals stay where they stand.
std::string ApplySection(const std::string& s, const SectionInfo& info, std::string intDigits,
                         const std::string& fracDigits, const std::string& exponentText,
                         const FormatSettings& fs) {
  if (static_cast<int>(intDigits.size()) < info.intMin)
    intDigits.insert(0, static_cast<size_t>(info.intMin) - intDigits.size(), '0');
  const int len = static_cast<int>(intDigits.size());
  std::string out;
  int intPlace = 0, fracPlace = 0;
  bool afterPoint = false;
  auto emitInt = [&](int from, int to) {  // digits [from, to) of intDigits
    for (int j = std::max(from, 0); j < to; ++j) {
      out += intDigits[static_cast<size_t>(j)];
      int left = len - 1 - j;
      if (info.thousands && left > 0 && left % 3 == 0) out += fs.ThousandSeparator;
    }
  };
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"' || c == '\'') {
      size_t e = s.find(c, i + 1);
      if (e == std::string::npos) e = s.size();
      out += s.substr(i + 1, e - i - 1);
      i = e;
    } else if (c == '0' || c == '#') {
      if (!afterPoint) {
        int idx = len - info.intPlaces + intPlace;
        if (intPlace == 0) emitInt(0, idx + 1);
        else emitInt(idx, idx + 1);
        ++intPlace;
      } else {
        if (fracPlace < static_cast<int>(fracDigits.size())) out += fracDigits[static_cast<size_t>(fracPlace)];
        ++fracPlace;
      }
    } else if (c == '.') {
      if (!afterPoint) {
        if (info.intPlaces == 0) emitInt(0, len);
        if (!fracDigits.empty()) out += fs.DecimalSeparator;
        afterPoint = true;
      }
    } else if (c == ',') {
      // a flag, not a character
    } else if (info.scientific && (c == 'E' || c == 'e') && i + 1 < s.size() &&
               (s[i + 1] == '+' || s[i + 1] == '-')) {
      if (info.intPlaces == 0 && !afterPoint) emitInt(0, len);
      out += c;
      out += exponentText;
      ++i;
      while (i + 1 < s.size() && s[i + 1] == '0') ++i;
    } else {
      out += c;
    }
  }
  if (info.intPlaces == 0 && !info.hasPoint && !info.scientific) emitInt(0, len);
  return out;
}

std::string FormatSection(const std::string& s, double value, bool& roundedToZero,
                          const FormatSettings& fs) {
  SectionInfo info = ScanSection(s);
  Decimal d = ToDecimal(value);
  if (info.scientific) {
    int places = std::max(info.intPlaces + info.fracPlaces, 1);
    RoundDigits(d, places);
    int exponent = 0;
    if (!d.digits.empty()) {
      int intPlaces = std::max(info.intPlaces, 1);
      exponent = d.point - intPlaces;
      d.point = intPlaces;
    }
    // Exponent text: sign per "E+"/"E-", at least as many digits as zeros.
    size_t epos = 0;
    for (size_t i = 0; i + 1 < s.size(); ++i)
      if ((s[i] == 'E' || s[i] == 'e') && (s[i + 1] == '+' || s[i + 1] == '-')) {
        epos = i;
        break;
      }
    int minExp = 0;
    for (size_t i = epos + 2; i < s.size() && s[i] == '0' && minExp < 4; ++i) ++minExp;
    std::string e = std::to_string(std::abs(exponent));
    if (static_cast<int>(e.size()) < minExp) e.insert(0, static_cast<size_t>(minExp) - e.size(), '0');
    std::string sign = exponent < 0 ? "-" : (s[epos + 1] == '+' ? "+" : "");
    std::string frac = FracDigits(d);
    if (static_cast<int>(frac.size()) < info.fracMin) frac.append(static_cast<size_t>(info.fracMin) - frac.size(), '0');
    roundedToZero = d.digits.empty();
    return ApplySection(s, info, IntDigits(d), frac, sign + e, fs);
  }
  if (d.point > 18) return FloatToStr(value, fs);  // beyond 18 integer digits, as the original
  RoundDecimals(d, info.fracPlaces);
  roundedToZero = d.digits.empty();
  std::string frac = FracDigits(d);
  if (static_cast<int>(frac.size()) < info.fracMin) frac.append(static_cast<size_t>(info.fracMin) - frac.size(), '0');
  return ApplySection(s, info, IntDigits(d), frac, "", fs);
}

// ---------------------------------------------------------------------------
// Parsing helpers

[[noreturn]] void InvalidFloat(const std::string& s) {
  throw EConvertError("'" + s + "' is not a valid floating point value");
}
[[noreturn]] void InvalidInteger(const std::string& s) {
  throw EConvertError("'" + s + "' is not a valid integer value");
}

int CurrentYear() { return DecodeDate(Now()).year; }

// Two-digit years fall in the 50-year window around the current year.
int ExpandYear(int y, size_t digits) {
  if (digits > 2) return y;
  int base = CurrentYear() - 50;
  y += base / 100 * 100;
  if (y < base) y += 100;
  return y;
}

struct Scanner {
  const std::string& s;
  size_t p = 0;
  void Blanks() {
    while (p < s.size() && s[p] == ' ') ++p;
  }
  bool Number(int& v, size_t& digits) {
    size_t start = p;
    long long n = 0;
    while (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p])) && p - start < 9) n = n * 10 + (s[p++] - '0');
    digits = p - start;
    v = static_cast<int>(n);
    return digits > 0;
  }
  bool Char(char c) {
    Blanks();
    if (p < s.size() && s[p] == c) {
      ++p;
      return true;
    }
    return false;
  }
  bool End() const { return p >= s.size(); }
};

// The order of day, month and year in the short date format.
std::string DateOrder(const FormatSettings& fs) {
  std::string order;
  for (char c : fs.ShortDateFormat) {
    char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if ((u == 'D' || u == 'M' || u == 'Y') && order.find(u) == std::string::npos) order += u;
  }
  return order.size() == 3 ? order : "DMY";
}

bool ScanDate(Scanner& sc, TDateTime& out, const FormatSettings& fs) {
  int n[3] = {0, 0, 0};
  size_t digits[3] = {0, 0, 0};
  sc.Blanks();
  if (!sc.Number(n[0], digits[0])) return false;
  if (!sc.Char(fs.DateSeparator)) return false;
  sc.Blanks();
  if (!sc.Number(n[1], digits[1])) return false;
  int count = 2;
  size_t save = sc.p;
  if (sc.Char(fs.DateSeparator)) {
    sc.Blanks();
    if (!sc.Number(n[2], digits[2])) return false;
    count = 3;
  } else {
    sc.p = save;
  }
  std::string order = DateOrder(fs);
  int y = 0, m = 0, d = 0;
  if (count == 3) {
    for (int i = 0; i < 3; ++i) {
      if (order[static_cast<size_t>(i)] == 'D') d = n[i];
      else if (order[static_cast<size_t>(i)] == 'M') m = n[i];
      else y = ExpandYear(n[i], digits[i]);
    }
  } else {
    // Two numbers: day and month (in the format's order) of the current year.
    y = CurrentYear();
    bool monthFirst = order.find('M') < order.find('D');
    m = monthFirst ? n[0] : n[1];
    d = monthFirst ? n[1] : n[0];
  }
  return TryEncodeDate(y, m, d, out);
}

bool ScanTime(Scanner& sc, TDateTime& out, const FormatSettings& fs) {
  int h = 0, m = 0, s = 0, ms = 0;
  size_t digits = 0;
  sc.Blanks();
  if (!sc.Number(h, digits)) return false;
  if (sc.Char(fs.TimeSeparator)) {
    sc.Blanks();
    if (!sc.Number(m, digits)) return false;
    if (sc.Char(fs.TimeSeparator)) {
      sc.Blanks();
      if (!sc.Number(s, digits)) return false;
      if (sc.Char(fs.DecimalSeparator) || sc.Char('.')) {
        if (!sc.Number(ms, digits)) return false;
        while (digits < 3) { ms *= 10; ++digits; }
        while (digits > 3) { ms /= 10; --digits; }
      }
    }
  } else {
    // A bare number is a time only with AM/PM after it.
    sc.Blanks();
    size_t rest = sc.s.size() - sc.p;
    if (rest < 2) return false;
  }
  sc.Blanks();
  if (sc.p < sc.s.size()) {
    std::string tail = UpperCase(sc.s.substr(sc.p, 2));
    if (tail == "AM" || tail == "PM") {
      if (h < 1 || h > 12) return false;
      if (tail == "AM" && h == 12) h = 0;
      else if (tail == "PM" && h < 12) h += 12;
      sc.p += 2;
    }
  }
  return TryEncodeTime(h, m, s, ms, out);
}

}  // namespace

std::string FormatFloat(const std::string& mask, double value, const FormatSettings& fs) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  if (mask.empty()) return FloatToStr(value, fs);
  std::vector<std::string> sections = SplitSections(mask);
  auto section = [&](size_t i) -> const std::string* {
    return i < sections.size() && !sections[i].empty() ? &sections[i] : nullptr;
  };
  const std::string* zero = section(2);
  bool roundedToZero = false;
  if (value == 0.0) return FormatSection(zero ? *zero : sections[0], 0.0, roundedToZero, fs);
  if (value > 0) {
    std::string out = FormatSection(sections[0], value, roundedToZero, fs);
    if (roundedToZero && zero) return FormatSection(*zero, 0.0, roundedToZero, fs);
    return out;
  }
  const std::string* negative = section(1);
  std::string out = FormatSection(negative ? *negative : sections[0], -value, roundedToZero, fs);
  // A negative value that shows as zero is zero: "-0,00" would be wrong.
  if (roundedToZero) return FormatSection(zero ? *zero : sections[0], 0.0, roundedToZero, fs);
  return negative ? out : "-" + out;
}

std::string FloatToStr(double value, const FormatSettings& fs) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  Decimal d = ToDecimal(value);
  if (d.digits.empty()) return "0";
  std::string out = d.negative ? "-" : "";
  if (d.point > 15 || d.point < -3) {
    // Scientific: "1,5E-7", "1E20".
    out += d.digits[0];
    if (d.digits.size() > 1) {
      out += fs.DecimalSeparator;
      out += d.digits.substr(1);
    }
    out += 'E';
    out += std::to_string(d.point - 1);
    return out;
  }
  std::string i = IntDigits(d), f = FracDigits(d);
  out += i.empty() ? "0" : i;
  if (!f.empty()) {
    out += fs.DecimalSeparator;
    out += f;
  }
  return out;
}

namespace {
std::string FixedText(double value, int decimals, bool grouped, const FormatSettings& fs) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  if (decimals < 0) decimals = 0;
  if (decimals > 18) decimals = 18;
  Decimal d = ToDecimal(value);
  RoundDecimals(d, decimals);
  std::string i = IntDigits(d), f = FracDigits(d);
  if (i.empty()) i.push_back('0');  // not = "0": GCC 12 warns falsely (-Wrestrict) on that assign
  f.append(static_cast<size_t>(decimals) - std::min(f.size(), static_cast<size_t>(decimals)), '0');
  std::string out = d.negative && !d.digits.empty() ? "-" : "";
  out += grouped ? GroupThousands(i, fs.ThousandSeparator) : i;
  if (decimals > 0) {
    out += fs.DecimalSeparator;
    out += f;
  }
  return out;
}
}  // namespace

std::string FormatCurr(const std::string& mask, double value, const FormatSettings& fs) {
  // A currency value holds four decimals; the conversion rounds to even.
  double scaled = value * 10000.0;
  double curr = std::fabs(scaled) < 9.2e18 ? std::nearbyint(scaled) / 10000.0 : value;
  return FormatFloat(mask, curr, fs);
}

std::string FloatToStrFixed(double value, int decimals, const FormatSettings& fs) {
  return FixedText(value, decimals, false, fs);
}

std::string FloatToStrNumber(double value, int decimals, const FormatSettings& fs) {
  return FixedText(value, decimals, true, fs);
}

// ---------------------------------------------------------------------------
// FormatDateTime

namespace {

std::string Pad(int v, int width) {
  std::string s = std::to_string(v);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), '0');
  return s;
}

bool MatchAt(const std::string& s, size_t i, const char* what) {
  size_t n = std::char_traits<char>::length(what);
  if (i + n > s.size()) return false;
  for (size_t k = 0; k < n; ++k)
    if (std::toupper(static_cast<unsigned char>(s[i + k])) != what[k]) return false;
  return true;
}

bool Uses12Hour(const std::string& mask) {
  char quote = 0;
  for (size_t i = 0; i < mask.size(); ++i) {
    char c = mask[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (MatchAt(mask, i, "AM/PM") || MatchAt(mask, i, "A/P") || MatchAt(mask, i, "AMPM")) {
      return true;
    }
  }
  return false;
}

void FormatDT(std::string& out, const std::string& mask, TDateTime value, const FormatSettings& fs,
              int depth) {
  if (depth > 2) return;
  const DateParts dp = DecodeDate(value);
  const TimeParts tp = DecodeTime(value);
  const bool twelve = Uses12Hour(mask);
  char last = 0;
  size_t i = 0;
  while (i < mask.size()) {
    char c = mask[i];
    char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    size_t count = 1;
    while (i + count < mask.size() && mask[i + count] == c) ++count;
    if (u >= 'A' && u <= 'Z') {
      if (u == 'M' && last == 'H') u = 'N';
      last = u;
    }
    switch (u) {
      case 'Y':
        out += count <= 2 ? Pad(dp.year % 100, 2) : Pad(dp.year, 4);
        i += count;
        break;
      case 'M':
        if (count == 1) out += std::to_string(dp.month);
        else if (count == 2) out += Pad(dp.month, 2);
        else if (dp.month >= 1 && dp.month <= 12)
          out += count == 3 ? fs.ShortMonthNames[dp.month - 1] : fs.LongMonthNames[dp.month - 1];
        i += count;
        break;
      case 'D': {
        int dow = DayOfWeek(value) - 1;
        if (count == 1) out += std::to_string(dp.day);
        else if (count == 2) out += Pad(dp.day, 2);
        else if (count == 3) out += fs.ShortDayNames[dow];
        else if (count == 4) out += fs.LongDayNames[dow];
        else if (count == 5) FormatDT(out, fs.ShortDateFormat, value, fs, depth + 1);
        else FormatDT(out, fs.LongDateFormat, value, fs, depth + 1);
        i += count;
        break;
      }
      case 'H': {
        int h = tp.hour;
        if (twelve) {
          h %= 12;
          if (h == 0) h = 12;
        }
        out += count == 1 ? std::to_string(h) : Pad(h, 2);
        i += count;
        break;
      }
      case 'N':
        out += count == 1 ? std::to_string(tp.minute) : Pad(tp.minute, 2);
        i += count;
        break;
      case 'S':
        out += count == 1 ? std::to_string(tp.second) : Pad(tp.second, 2);
        i += count;
        break;
      case 'Z':
        out += count < 3 ? std::to_string(tp.millisecond) : Pad(tp.millisecond, 3);
        i += count;
        break;
      case 'T':
        FormatDT(out, count == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, value, fs, depth + 1);
        i += count;
        break;
      case 'C':
        FormatDT(out, fs.ShortDateFormat, value, fs, depth + 1);
        if (tp.hour != 0 || tp.minute != 0 || tp.second != 0) {
          out += ' ';
          FormatDT(out, fs.LongTimeFormat, value, fs, depth + 1);
        }
        ++i;
        break;
      case 'A':
        if (MatchAt(mask, i, "AM/PM")) {
          bool lower = mask[i] == 'a';
          out += tp.hour < 12 ? (lower ? "am" : "AM") : (lower ? "pm" : "PM");
          i += 5;
        } else if (MatchAt(mask, i, "A/P")) {
          bool lower = mask[i] == 'a';
          out += tp.hour < 12 ? (lower ? "a" : "A") : (lower ? "p" : "P");
          i += 3;
        } else if (MatchAt(mask, i, "AMPM")) {
          out += tp.hour < 12 ? "AM" : "PM";
          i += 4;
        } else {
          out += c;
          ++i;
        }
        break;
      case '/':
        out += fs.DateSeparator;
        ++i;
        break;
      case ':':
        out += fs.TimeSeparator;
        ++i;
        break;
      case '"':
      case '\'': {
        size_t e = mask.find(c, i + 1);
        if (e == std::string::npos) e = mask.size();
        out += mask.substr(i + 1, e - i - 1);
        i = e + 1;
        break;
      }
      default:
        out += c;
        ++i;
        break;
    }
  }
}

}  // namespace

std::string FormatDateTime(const std::string& mask, TDateTime value, const FormatSettings& fs) {
  std::string out;
  FormatDT(out, mask.empty() ? "c" : mask, value, fs, 0);
  return out;
}

std::string DateToStr(TDateTime d, const FormatSettings& fs) {
  return FormatDateTime(fs.ShortDateFormat, d, fs);
}
std::string TimeToStr(TDateTime d, const FormatSettings& fs) {
  return FormatDateTime(fs.LongTimeFormat, d, fs);
}
std::string DateTimeToStr(TDateTime d, const FormatSettings& fs) {
  return FormatDateTime("c", d, fs);
}

// ---------------------------------------------------------------------------
// FormatMaskText

namespace {

enum class MaskChar { Literal, Mask, Directive, Separator, Field };

// The mask proper, whether literals are saved, and the classification of
// each mask character.
struct ParsedMask {
  std::u32string chars;
  std::vector<MaskChar> kinds;
  bool saveLiterals = true;
  bool reverse = false;
};

ParsedMask ParseMask(const std::string& editMask) {
  ParsedMask m;
  std::u32string all = ToU32(editMask);
  // Trailing ";0;_"-style fields: the last two ";"-separated parts, each one
  // character, when they are not escaped.
  size_t end = all.size();
  auto escaped = [&](size_t i) { return i > 0 && all[i - 1] == U'\\' && !(i > 1 && all[i - 2] == U'\\'); };
  if (all.size() >= 4 && all[all.size() - 2] == U';' && !escaped(all.size() - 2)) {
    end = all.size() - 2;  // ";_" blank char
    if (end >= 2 && all[end - 2] == U';' && !escaped(end - 2)) {
      m.saveLiterals = all[end - 1] != U'0';
      end -= 2;
    }
  } else if (all.size() >= 2 && all[all.size() - 2] == U';' && !escaped(all.size() - 2)) {
    m.saveLiterals = all.back() != U'0';
    end = all.size() - 2;
  }
  for (size_t i = 0; i < end; ++i) {
    char32_t c = all[i];
    MaskChar k;
    if (i > 0 && m.kinds.back() == MaskChar::Directive && all[i - 1] == U'\\') k = MaskChar::Literal;
    else if (c == U'!' || c == U'>' || c == U'<' || c == U'\\') k = MaskChar::Directive;
    else if (c == U'L' || c == U'l' || c == U'A' || c == U'a' || c == U'C' || c == U'c' ||
             c == U'0' || c == U'9' || c == U'#')
      k = MaskChar::Mask;
    else k = MaskChar::Literal;
    if (c == U'!' && k == MaskChar::Directive) m.reverse = true;
    m.chars += c;
    m.kinds.push_back(k);
  }
  return m;
}

std::u32string LiteralChar(char32_t c, const FormatSettings& fs, MaskChar kind, bool escaped) {
  if (!escaped) {
    if (c == U'/') return std::u32string(1, static_cast<unsigned char>(fs.DateSeparator));
    if (c == U':') return std::u32string(1, static_cast<unsigned char>(fs.TimeSeparator));
  }
  return std::u32string(1, c);
}

}  // namespace

std::string FormatMaskText(const std::string& editMask, const std::string& value) {
  const FormatSettings& fs = ModuleFormatSettings();
  ParsedMask m = ParseMask(editMask);
  std::u32string v = ToU32(value);
  const size_t n = m.chars.size();
  auto literalAt = [&](size_t i) {
    bool escaped = i > 0 && m.kinds[i - 1] == MaskChar::Directive && m.chars[i - 1] == U'\\';
    return LiteralChar(m.chars[i], fs, m.kinds[i], escaped);
  };
  std::u32string out;
  if (m.saveLiterals) {
    // The value already holds the literals: put back any that are missing
    // and fill unfilled places with blanks.
    size_t p = 0;
    for (size_t i = 0; i < n; ++i) {
      if (m.kinds[i] == MaskChar::Directive) continue;
      if (m.kinds[i] == MaskChar::Literal) {
        std::u32string lit = literalAt(i);
        if (p < v.size() && v.compare(p, lit.size(), lit) == 0) p += lit.size();
        out += lit;
      } else {
        out += p < v.size() ? v[p++] : U' ';
      }
    }
    if (p < v.size()) out += v.substr(p);
    return FromU32(out);
  }
  if (!m.reverse) {
    size_t p = 0;
    for (size_t i = 0; i < n; ++i) {
      if (m.kinds[i] == MaskChar::Literal) out += literalAt(i);
      else if (m.kinds[i] == MaskChar::Mask) out += p < v.size() ? v[p++] : U' ';
    }
    if (p < v.size()) out += v.substr(p);
    return FromU32(out);
  }
  // "!": the value is right-aligned in the mask, blanks at the left.
  size_t p = v.size();
  std::u32string rev;
  for (size_t k = n; k-- > 0;) {
    if (m.kinds[k] == MaskChar::Literal) {
      std::u32string lit = literalAt(k);
      rev.insert(0, lit);
    } else if (m.kinds[k] == MaskChar::Mask) {
      rev.insert(rev.begin(), p > 0 ? v[--p] : U' ');
    }
  }
  if (p > 0) rev.insert(0, v.substr(0, p));
  return FromU32(rev);
}

// ---------------------------------------------------------------------------
// Parsing

bool TryStrToFloat(const std::string& s, double& out, const FormatSettings& fs) {
  std::string t = Trim(s);
  if (t.empty()) return false;
  std::string c;  // C-locale text for strtod
  size_t i = 0;
  if (t[i] == '+' || t[i] == '-') c += t[i++];
  bool digits = false, point = false;
  for (; i < t.size(); ++i) {
    char ch = t[i];
    if (ch >= '0' && ch <= '9') {
      c += ch;
      digits = true;
    } else if (ch == fs.DecimalSeparator && !point) {
      c += '.';
      point = true;
    } else {
      break;
    }
  }
  if (!digits) return false;
  if (i < t.size() && (t[i] == 'E' || t[i] == 'e')) {
    c += 'e';
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) c += t[i++];
    bool expDigits = false;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
      c += t[i];
      expDigits = true;
    }
    if (!expDigits) return false;
  }
  if (i != t.size()) return false;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(c.c_str(), &end);
  if (errno == ERANGE && std::isinf(v)) return false;
  out = v;
  return true;
}

double StrToFloat(const std::string& s, const FormatSettings& fs) {
  double v;
  if (!TryStrToFloat(s, v, fs)) InvalidFloat(s);
  return v;
}

double StrToFloatDef(const std::string& s, double def, const FormatSettings& fs) {
  double v;
  return TryStrToFloat(s, v, fs) ? v : def;
}

bool TryStrToInt64(const std::string& s, int64_t& out) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;  // leading blanks only, as the original
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= s.size()) return false;
  unsigned long long v = 0;
  const unsigned long long limit = neg ? 9223372036854775808ULL : 9223372036854775807ULL;
  for (; i < s.size(); ++i) {
    int d;
    char c = s[i];
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    if (v > (limit - static_cast<unsigned>(d)) / static_cast<unsigned>(base)) return false;
    v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
  }
  out = neg ? static_cast<int64_t>(0ULL - v) : static_cast<int64_t>(v);
  return true;
}

bool TryStrToInt(const std::string& s, int& out) {
  int64_t v;
  if (!TryStrToInt64(s, v) || v < INT_MIN || v > INT_MAX) return false;
  out = static_cast<int>(v);
  return true;
}

int StrToInt(const std::string& s) {
  int v;
  if (!TryStrToInt(s, v)) InvalidInteger(s);
  return v;
}

int StrToIntDef(const std::string& s, int def) {
  int v;
  return TryStrToInt(s, v) ? v : def;
}

int64_t StrToInt64(const std::string& s) {
  int64_t v;
  if (!TryStrToInt64(s, v)) InvalidInteger(s);
  return v;
}

std::string IntToStr(int64_t v) { return std::to_string(v); }

bool TryStrToDate(const std::string& s, TDateTime& out, const FormatSettings& fs) {
  Scanner sc{s};
  TDateTime d;
  if (!ScanDate(sc, d, fs)) return false;
  sc.Blanks();
  if (!sc.End()) return false;
  out = d;
  return true;
}

bool TryStrToDateTime(const std::string& s, TDateTime& out, const FormatSettings& fs) {
  Scanner sc{s};
  TDateTime d = 0, t = 0;
  if (ScanDate(sc, d, fs)) {
    sc.Blanks();
    if (!sc.End() && !ScanTime(sc, t, fs)) return false;
  } else {
    sc.p = 0;
    if (!ScanTime(sc, t, fs)) return false;
  }
  sc.Blanks();
  if (!sc.End()) return false;
  out = d < 0 ? d - t : d + t;
  return true;
}

TDateTime StrToDate(const std::string& s, const FormatSettings& fs) {
  TDateTime d;
  if (!TryStrToDate(s, d, fs)) throw EConvertError("'" + s + "' is not a valid date");
  return d;
}

TDateTime StrToDateTime(const std::string& s, const FormatSettings& fs) {
  TDateTime d;
  if (!TryStrToDateTime(s, d, fs)) throw EConvertError("'" + s + "' is not a valid date and time");
  return d;
}

}  // namespace core
