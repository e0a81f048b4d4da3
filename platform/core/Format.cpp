// FormatFloat, FormatMaskText and the StrTo* number parsers, with the
// original runtime's rules (dates and times: FormatDate.cpp).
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
  // One object, built on the first call and shared from then on. Callers that omit the settings
  // argument get it, and FormatMaskText reads it directly, so a change made through the reference
  // alters their next result.
  static FormatSettings fs;
  return fs;
}

const FormatSettings& DotFormatSettings() {
  // Just the two number separators differ here; date order, month names and the currency string
  // keep the defaults of FormatSettings. The object is const, so changes to the module's settings
  // do not reach it.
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

// 1234.5 prints as "1.23450000000000e+03" and gives digits "12345" with point 4; 0.05 gives "5"
// with point -1. Rounding and formatting then work on this text instead of on the binary value.
Decimal ToDecimal(double v, int precision = 15) {
  Decimal d;
  d.negative = std::signbit(v);
  v = std::fabs(v);
  // Zero, infinities and NaN all leave with no digits, so callers must deal with the non-finite
  // ones first, as FormatFloat, FloatToStr and FixedText do. The sign of -0.0 is still recorded in
  // negative.
  if (v == 0.0 || !std::isfinite(v)) return d;
  char buf[64];
  // "%e" puts one digit before the point, hence precision - 1 after it.
  std::snprintf(buf, sizeof buf, "%.*e", precision - 1, v);
  // buf: "d.ddddde+XX"
  std::string digits;
  const char* p = buf;
  // Picking out digit characters alone skips the decimal point, whichever character the C locale
  // prints for it. The loop leaves p on the 'e', which the exponent parse below relies on.
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits += *p;
  int exp = std::atoi(p + 1);
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  d.digits = digits;
  // "%e" has one digit before its point while this form has none, so the exponent grows by one.
  d.point = exp + 1;
  if (d.digits.empty()) d.point = 0;
  return d;
}

// Keeps `keep` digits, rounding half away from zero on the digit text.
void RoundDigits(Decimal& d, int keep) {
  // Besides saving work, this return guarantees that digits[keep] exists for the rounding test
  // below.
  if (keep >= static_cast<int>(d.digits.size())) return;
  // The first digit lies more than one place beyond the last kept one, so the value cannot round
  // up. 0.004 to zero decimals has point -2, so keep is -2 and the result is zero.
  if (keep < 0) {
    d.digits.clear();
    d.point = 0;
    return;
  }
  bool up = d.digits[static_cast<size_t>(keep)] >= '5';
  d.digits.resize(static_cast<size_t>(keep));
  if (up) {
    // Carry through trailing nines. 9.996 to two decimals keeps "999"; the carry turns it into
    // "000", a leading '1' is inserted and point goes from 1 to 2, giving 10. With keep 0 the loop
    // does not run and the same insertion turns 0.005 into 0.01.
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
  // The digits to keep are the integer ones plus the decimals. For a value below 0.1 point is
  // negative and cancels some of the decimals: 0.005 to two decimals keeps -2 + 2 = 0 digits.
  RoundDigits(d, d.point + decimals);
}

// Integer digits ("" for a value below one).
std::string IntDigits(const Decimal& d) {
  if (d.point <= 0) return "";
  std::string s = d.digits.substr(0, std::min<size_t>(d.digits.size(), static_cast<size_t>(d.point)));
  // Puts back zeros that were stripped as trailing: 1200 is held as "12" with point 4 and needs
  // two more.
  s.append(static_cast<size_t>(d.point) - s.size(), '0');
  return s;
}

// Fraction digits, without trailing zeros.
std::string FracDigits(const Decimal& d) {
  if (d.digits.empty()) return "";
  if (d.point >= static_cast<int>(d.digits.size())) return "";
  if (d.point >= 0) return d.digits.substr(static_cast<size_t>(d.point));
  // A negative point counts the zeros between the decimal point and the first digit: 0.05 is "5"
  // with point -1 and gives "05".
  return std::string(static_cast<size_t>(-d.point), '0') + d.digits;
}

std::string GroupThousands(const std::string& digits, char sep) {
  std::string out;
  size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    out += digits[i];
    // Counting the digits still to come places the separators from the right without a second
    // pass: in "1234567" they follow the '1' (6 left) and the '4' (3 left).
    size_t left = n - 1 - i;
    if (left > 0 && left % 3 == 0) out += sep;
  }
  return out;
}

// ---------------------------------------------------------------------------
// FormatFloat

std::vector<std::string> SplitSections(const std::string& mask) {
  // Starting with one section means the result is not empty even for an empty mask, so FormatFloat
  // may use sections[0] unchecked.
  std::vector<std::string> sections(1);
  char quote = 0;
  for (char c : mask) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      // The continue drops the ';' itself. Quotes are copied into the section, because ScanSection
      // and ApplySection parse them again.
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

// Measures a section before anything is written, because ApplySection needs the number of integer
// places to align digits from the right. "#,##0.00" gives 4 integer places with 1 forced digit, 2
// fraction places both forced, and grouping on.
SectionInfo ScanSection(const std::string& s) {
  SectionInfo info;
  int firstZero = -1;
  bool afterPoint = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"' || c == '\'') {
      size_t e = s.find(c, i + 1);
      // Jumps to the closing quote so that quoted characters are not counted as places. An
      // unclosed quote swallows the rest of the section.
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
      // Stops here so that the zeros of the exponent are not counted as digit places.
      break;
    }
  }
  // Places to the right of the first '0' are forced too, even when written as '#': "0##" forces
  // three digits.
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
    // The index range may start below zero when the value has fewer digits than the mask has
    // places; those places write nothing.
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
        // The first place also takes the digits that overflow the mask. With 1234567 in "#,##0"
        // there are 7 digits for 4 places, so idx is 3 and this place writes "1.234."; the other
        // three write "567".
        if (intPlace == 0) emitInt(0, idx + 1);
        else emitInt(idx, idx + 1);
        ++intPlace;
      } else {
        // Places past the end of fracDigits stay silent. Zeros required by '0' were already
        // appended by FormatSection, so just optional '#' places can end up empty.
        if (fracPlace < static_cast<int>(fracDigits.size())) out += fracDigits[static_cast<size_t>(fracPlace)];
        ++fracPlace;
      }
    } else if (c == '.') {
      if (!afterPoint) {
        // A mask such as ".00" has no integer place, so the integer digits go out just before the
        // separator: 12.5 gives "12,50".
        if (info.intPlaces == 0) emitInt(0, len);
        // No fraction digits, no separator: 3 in "0.##" shows as "3".
        if (!fracDigits.empty()) out += fs.DecimalSeparator;
        afterPoint = true;
      }
    } else if (c == ',') {
      // a flag, not a character
    } else if (info.scientific && (c == 'E' || c == 'e') && i + 1 < s.size() &&
               (s[i + 1] == '+' || s[i + 1] == '-')) {
      if (info.intPlaces == 0 && !afterPoint) emitInt(0, len);
      out += c;
      // exponentText already holds the sign and the padding, so the mask's own sign and zeros are
      // skipped after it.
      out += exponentText;
      ++i;
      while (i + 1 < s.size() && s[i + 1] == '0') ++i;
    } else {
      out += c;
    }
  }
  // A section without digit places gets the integer digits after its text. Zero has no integer
  // digits, so a zero section made of plain text shows just that text.
  if (info.intPlaces == 0 && !info.hasPoint && !info.scientific) emitInt(0, len);
  return out;
}

// Expects a value without sign; FormatFloat passes the magnitude and adds the sign itself.
// roundedToZero tells it when rounding left no digits, so that it can switch to the zero section.
std::string FormatSection(const std::string& s, double value, bool& roundedToZero,
                          const FormatSettings& fs) {
  SectionInfo info = ScanSection(s);
  Decimal d = ToDecimal(value);
  if (info.scientific) {
    int places = std::max(info.intPlaces + info.fracPlaces, 1);
    // Rounding must come before the exponent is worked out, since a carry moves the point: 9.996
    // in "0.00E+00" becomes 10 and shows as "1,00E+01".
    RoundDigits(d, places);
    int exponent = 0;
    if (!d.digits.empty()) {
      int intPlaces = std::max(info.intPlaces, 1);
      // Moves the point so that the mask's integer places are filled. 12345 in "0.00E+00" keeps
      // "123" with point 5; the exponent becomes 5 - 1 = 4 and the text "1,23E+04".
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
    // The zeros after the sign set the minimum exponent width, capped at four.
    for (size_t i = epos + 2; i < s.size() && s[i] == '0' && minExp < 4; ++i) ++minExp;
    std::string e = std::to_string(std::abs(exponent));
    if (static_cast<int>(e.size()) < minExp) e.insert(0, static_cast<size_t>(minExp) - e.size(), '0');
    std::string sign = exponent < 0 ? "-" : (s[epos + 1] == '+' ? "+" : "");
    std::string frac = FracDigits(d);
    if (static_cast<int>(frac.size()) < info.fracMin) frac.append(static_cast<size_t>(info.fracMin) - frac.size(), '0');
    roundedToZero = d.digits.empty();
    return ApplySection(s, info, IntDigits(d), frac, sign + e, fs);
  }
  // The mask is dropped entirely here, literals and grouping included, and roundedToZero keeps the
  // false set by the caller.
  if (d.point > 18) return FloatToStr(value, fs);  // beyond 18 integer digits, as the original
  RoundDecimals(d, info.fracPlaces);
  roundedToZero = d.digits.empty();
  std::string frac = FracDigits(d);
  // FracDigits has no trailing zeros, so the ones the mask demands are put back: 1.5 in "0.00" has
  // "5" and becomes "50".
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

}  // namespace

std::string FormatFloat(const std::string& mask, double value, const FormatSettings& fs) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  if (mask.empty()) return FloatToStr(value, fs);
  std::vector<std::string> sections = SplitSections(mask);
  // A section that is absent or empty yields nullptr, so "0.00;;" behaves like "0.00". The
  // pointers refer into sections, which must not change while they are in use.
  auto section = [&](size_t i) -> const std::string* {
    return i < sections.size() && !sections[i].empty() ? &sections[i] : nullptr;
  };
  const std::string* zero = section(2);
  bool roundedToZero = false;
  // Passing the constant 0.0 also discards the sign of -0.0.
  if (value == 0.0) return FormatSection(zero ? *zero : sections[0], 0.0, roundedToZero, fs);
  if (value > 0) {
    std::string out = FormatSection(sections[0], value, roundedToZero, fs);
    // Without a zero section the text already made is kept, as it shows the zero in the first
    // section's form.
    if (roundedToZero && zero) return FormatSection(*zero, 0.0, roundedToZero, fs);
    return out;
  }
  const std::string* negative = section(1);
  // The negative section supplies its own sign marks: -1234.5 with "#,##0.00;(#,##0.00)" gives
  // "(1.234,50)", while "#,##0.00" alone gives "-1.234,50" through the prefix added at the end.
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
  // Plain notation covers 0.0001 (point -3) up to 15 integer digits; 0.00001 becomes "1E-5" and
  // 1000000000000000 becomes "1E15".
  if (d.point > 15 || d.point < -3) {
    // Scientific: "1,5E-7", "1E20".
    out += d.digits[0];
    if (d.digits.size() > 1) {
      out += fs.DecimalSeparator;
      out += d.digits.substr(1);
    }
    out += 'E';
    // One digit stands before the separator here, against none in Decimal, hence the minus one.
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
// Shared by the fixed and the grouped form: 1234.5 with two decimals gives "1234,50" or
// "1.234,50". decimals is clamped to 0..18, and since ToDecimal yields 15 significant digits,
// places beyond those are filled with zeros.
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
  // The digits are tested after rounding, so -0.001 with two decimals gives "0,00" without a
  // minus.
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
  // This first rounding can change the final text: 1.00496 becomes 1.005 and shows as "1,01" in
  // "0.00", where FormatFloat alone gives "1,00". The tie rule shows in 0.03125, which scales to
  // 312.5 and becomes 0.0312. Values too large for a 64-bit count of ten-thousandths, and NaN,
  // which fails the comparison, pass through unchanged.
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
// FormatMaskText

namespace {

enum class MaskChar { Literal, Mask, Directive, Separator, Field };

// The mask proper, whether literals are saved, and the classification of
// each mask character.
struct ParsedMask {
  // chars and kinds run in parallel: kinds[i] classifies chars[i], so both must grow together.
  std::u32string chars;
  std::vector<MaskChar> kinds;
  bool saveLiterals = true;
  bool reverse = false;
};

// Cuts the trailing fields off before classifying, so they are not taken for mask places.
// "00-00;0;_" leaves "00-00" with saveLiterals false.
ParsedMask ParseMask(const std::string& editMask) {
  ParsedMask m;
  std::u32string all = ToU32(editMask);
  // Trailing ";0;_"-style fields: the last two ";"-separated parts, each one
  // character, when they are not escaped.
  size_t end = all.size();
  // A ';' counts as escaped when one backslash precedes it, but not when that backslash is itself
  // escaped by another.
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
    // The character after an active backslash is literal, even a '0' or a second backslash. Since
    // that second backslash is then a Literal and not a Directive, it does not escape what follows
    // it. The i > 0 test keeps back() off an empty vector.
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
    // '/' and ':' stand for the configured separators unless escaped. The cast to unsigned char
    // keeps a separator above 127 from being sign-extended into a huge code point.
    if (c == U'/') return std::u32string(1, static_cast<unsigned char>(fs.DateSeparator));
    if (c == U':') return std::u32string(1, static_cast<unsigned char>(fs.TimeSeparator));
  }
  return std::u32string(1, c);
}

}  // namespace

// Works on 32-bit characters so that an accented letter fills one place. Directives steer the walk
// and are left out of the result.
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
        // Consumes the literal from the value when it is there, so "12/05" and "1205" both give
        // "12/05" in the mask "00/00".
        if (p < v.size() && v.compare(p, lit.size(), lit) == 0) p += lit.size();
        out += lit;
      } else {
        out += p < v.size() ? v[p++] : U' ';
      }
    }
    if (p < v.size()) out += v.substr(p);
    return FromU32(out);
  }
  // The value holds no literals here, so its characters go to mask places alone: "1234" in
  // "000-00;0;_" gives "123-4" and a blank.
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
  // Testing before the decrement lets the unsigned k run from n - 1 down to 0 without wrapping.
  // "1234" in "!000-00;0;_" is laid from the right and gives a blank followed by "12-34".
  for (size_t k = n; k-- > 0;) {
    if (m.kinds[k] == MaskChar::Literal) {
      std::u32string lit = literalAt(k);
      rev.insert(0, lit);
    } else if (m.kinds[k] == MaskChar::Mask) {
      rev.insert(rev.begin(), p > 0 ? v[--p] : U' ');
    }
  }
  // Characters that found no place go in front: "123456" in the same mask gives "1234-56".
  if (p > 0) rev.insert(0, v.substr(0, p));
  return FromU32(rev);
}

// ---------------------------------------------------------------------------
// Parsing

bool TryStrToFloat(const std::string& s, double& out, const FormatSettings& fs) {
  // Blanks around the number are accepted, thousands separators are not: with the default settings
  // "1.234,5" stops at the '.' and fails. out is written on success alone.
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
      // strtod expects the decimal point of the C library's current numeric locale, so this '.'
      // relies on that locale being "C", as it is at program start.
      c += '.';
      point = true;
    } else {
      break;
    }
  }
  // Rejects a lone sign or separator; ",5" and "5," each have a digit and pass.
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
  // ERANGE is also reported for values too small to represent, and those are accepted; just
  // overflow to infinity fails.
  if (errno == ERANGE && std::isinf(v)) return false;
  out = v;
  return true;
}

double StrToFloat(const std::string& s, const FormatSettings& fs) {
  double v;
  // InvalidFloat does not return, so v is read only after a successful parse set it.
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
  // The sign comes before the base prefix: "-$10" is -16.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Catches texts with no digits left: an empty one, a lone sign, or a bare "$" or "0x".
  if (i >= s.size()) return false;
  unsigned long long v = 0;
  // The negative range reaches one further than the positive one. Hexadecimal obeys the same
  // limits, so "$FFFFFFFFFFFFFFFF" fails instead of wrapping to -1.
  const unsigned long long limit = neg ? 9223372036854775808ULL : 9223372036854775807ULL;
  for (; i < s.size(); ++i) {
    int d;
    char c = s[i];
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    // Tests before multiplying, so v cannot overflow. For 9223372036854775808 the last digit is 8
    // and (limit - 8) / 10 is 922337203685477579, less than the 922337203685477580 read so far, so
    // it is rejected.
    if (v > (limit - static_cast<unsigned>(d)) / static_cast<unsigned>(base)) return false;
    v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
  }
  // Negating in unsigned arithmetic avoids signed overflow for the lowest value, whose magnitude
  // does not fit in int64_t.
  out = neg ? static_cast<int64_t>(0ULL - v) : static_cast<int64_t>(v);
  return true;
}

bool TryStrToInt(const std::string& s, int& out) {
  int64_t v;
  // The order matters: v is unset until the parse succeeds. Numbers that fit 64 bits but not int,
  // such as 3000000000, fail here.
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
  // The default covers malformed text and numbers outside the int range alike.
  return TryStrToInt(s, v) ? v : def;
}

int64_t StrToInt64(const std::string& s) {
  int64_t v;
  if (!TryStrToInt64(s, v)) InvalidInteger(s);
  return v;
}

std::string IntToStr(int64_t v) { return std::to_string(v); }

}  // namespace core
