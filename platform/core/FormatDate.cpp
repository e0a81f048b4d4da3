// FormatDateTime and the StrToDate* parsers, with the original runtime's
// rules (Format.h).
#include "platform/core/Format.h"

#include <cctype>
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"

namespace core {

// ---------------------------------------------------------------------------
// Parsing helpers

namespace {

// Formats date-time values as text by walking a mask, and reads text back into values with a small
// cursor. For parsing, TryStrToDate and TryStrToDateTime run ScanDate and ScanTime over one
// Scanner, whose position carries over from the date to the time, and accept the text only when
// nothing is left unread. StrToDate and StrToDateTime wrap them and turn a failure into
// EConvertError. For formatting, the public functions all lead to FormatDT, which appends to one
// output string and calls itself for mask letters that stand for a whole format taken from the
// FormatSettings.
int CurrentYear() { return DecodeDate(Now()).year; }

// Two-digit years fall in the 50-year window around the current year.
int ExpandYear(int y, size_t digits) {
  if (digits > 2) return y;
  int base = CurrentYear() - 50;
  // With 2024 as the current year, base is 1974: 80 becomes 1980, while 24 first becomes 1924,
  // falls below base and moves up to 2024.
  y += base / 100 * 100;
  if (y < base) y += 100;
  return y;
}

// Holds a reference, so the scanned string must outlive the scanner. A failed scan does not rewind
// p; callers that want to retry reset it themselves.
struct Scanner {
  const std::string& s;
  size_t p = 0;
  void Blanks() {
    while (p < s.size() && s[p] == ' ') ++p;
  }
  bool Number(int& v, size_t& digits) {
    size_t start = p;
    // Stopping after nine digits keeps the value within an int; further digits stay unread. The
    // digit count includes leading zeros, which lets ExpandYear tell "05" from "0005".
    long long n = 0;
    while (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p])) && p - start < 9) n = n * 10 + (s[p++] - '0');
    digits = p - start;
    v = static_cast<int>(n);
    return digits > 0;
  }
  bool Char(char c) {
    // Blanks are consumed even when the character does not match.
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
  // Only the first occurrence of each letter counts, so "dd/mm/yyyy" gives "DMY". A format lacking
  // one of the three falls back to that order too.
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
  // Char may skip blanks before it fails, so the position is put back to just after the second
  // number.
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
      // With order "MDY", "3/15/24" gives month 3, day 15 and a two-digit year for ExpandYear.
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
  // No range is checked in this function; whether the three numbers form a date is decided by
  // TryEncodeDate.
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
        // Scales the fraction to milliseconds: ".5" becomes 500, and ".1239" is cut to 123 without
        // rounding.
        while (digits < 3) { ms *= 10; ++digits; }
        while (digits > 3) { ms /= 10; --digits; }
      }
    }
  } else {
    // A bare number is a time only with AM/PM after it.
    sc.Blanks();
    // This tests only that two characters remain. Other text, as in "10 xy", passes here but is
    // not consumed, so the End check in TryStrToDateTime refuses it.
    size_t rest = sc.s.size() - sc.p;
    if (rest < 2) return false;
  }
  sc.Blanks();
  if (sc.p < sc.s.size()) {
    std::string tail = UpperCase(sc.s.substr(sc.p, 2));
    if (tail == "AM" || tail == "PM") {
      // With a marker the hour must be 1 to 12: 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes
      // 15.
      if (h < 1 || h > 12) return false;
      if (tail == "AM" && h == 12) h = 0;
      else if (tail == "PM" && h < 12) h += 12;
      sc.p += 2;
    }
  }
  return TryEncodeTime(h, m, s, ms, out);
}

}  // namespace

// ---------------------------------------------------------------------------
// FormatDateTime

namespace {

std::string Pad(int v, int width) {
  std::string s = std::to_string(v);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), '0');
  return s;
}

// Only the text is upper-cased, so the pattern must be passed in upper case.
bool MatchAt(const std::string& s, size_t i, const char* what) {
  size_t n = std::char_traits<char>::length(what);
  if (i + n > s.size()) return false;
  for (size_t k = 0; k < n; ++k)
    if (std::toupper(static_cast<unsigned char>(s[i + k])) != what[k]) return false;
  return true;
}

// Looks through the whole mask in advance, because the marker usually comes after the hour it
// affects. Quoted text is skipped, so a literal "am/pm" does not switch the clock.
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
  // A format in the settings can refer to itself, for example a ShortDateFormat containing
  // "ddddd". Depths 0 to 2 produce output and deeper calls add nothing, which ends the recursion.
  if (depth > 2) return;
  const DateParts dp = DecodeDate(value);
  const TimeParts tp = DecodeTime(value);
  // Decided separately for each nested mask, so a marker in the outer mask does not change the
  // hours of an expanded LongTimeFormat.
  const bool twelve = Uses12Hour(mask);
  char last = 0;
  size_t i = 0;
  while (i < mask.size()) {
    char c = mask[i];
    char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    size_t count = 1;
    while (i + count < mask.size() && mask[i + count] == c) ++count;
    if (u >= 'A' && u <= 'Z') {
      // An M run whose previous letter run was H means minutes. Separators leave last alone, so
      // "hh:mm" works, and in "hh:mm dd/mm" the second "mm" is the month again because D came
      // between.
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
          // Hours 0 and 12 both show as 12, and 13 shows as 1.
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
        // At exactly midnight only the date is written; milliseconds alone do not bring the time
        // in.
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
        // An unclosed quote takes the rest of the mask as literal text.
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
// Parsing

bool TryStrToDate(const std::string& s, TDateTime& out, const FormatSettings& fs) {
  Scanner sc{s};
  TDateTime d;
  if (!ScanDate(sc, d, fs)) return false;
  sc.Blanks();
  if (!sc.End()) return false;
  // Written only after the whole text is accepted, so a failed parse leaves the caller's value
  // untouched.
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
    // ScanDate may have consumed digits before failing: in "10:30" it reads 10 and then misses the
    // date separator. The text is read again from its start as a time alone.
    sc.p = 0;
    if (!ScanTime(sc, t, fs)) return false;
  }
  sc.Blanks();
  if (!sc.End()) return false;
  // In a negative value the time part counts away from zero, so day -2 at 06:00 is -2.25, not
  // -1.75.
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
