// Lexical forms of the XML Schema value kinds and the built-in value
// descriptions. Every conversion here is locale-independent (to_chars and
// from_chars), so a decimal is written with "." whatever the process locale.
#include "tms/soap/Remotable.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace nf::soap {

namespace {

std::string_view TrimXS(std::string_view s) {
  const char* ws = " \t\r\n";
  size_t b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}

[[noreturn]] void BadValue(std::string_view text, const char* type) {
  throw ESOAPDomConvertError("'" + std::string(text) + "' is not a valid " + type + " value");
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

template <class I>
I ParseInteger(std::string_view raw, const char* type) {
  std::string_view s = TrimXS(raw);
  std::string_view digits = s;
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  if (digits.empty() || digits[0] == '+') BadValue(raw, type);
  I v{};
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (ec != std::errc() || p != digits.data() + digits.size()) BadValue(raw, type);
  return v;
}

// Days from 1899-12-30 to the civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468 + 25569;  // 1970-01-01 is day 25569
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468 - 25569;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

bool LeapYear(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

struct DateTimeParts {
  int64_t year = 0;
  unsigned month = 0, day = 0, hour = 0, minute = 0, second = 0;
  double fraction = 0;
};

// -?YYYY-MM-DDThh:mm:ss(.s+)?(Z|(+|-)hh:mm)?
bool ParseDateTime(std::string_view s, DateTimeParts& out) {
  size_t i = 0;
  bool neg = false;
  if (i < s.size() && s[i] == '-') { neg = true; ++i; }
  auto num = [&](size_t width, unsigned& v, bool atLeast = false) {
    size_t start = i;
    while (i < s.size() && IsDigit(s[i]) && (atLeast || i - start < width)) ++i;
    if (i - start < width) return false;
    v = 0;
    for (size_t k = start; k < i; ++k) v = v * 10 + static_cast<unsigned>(s[k] - '0');
    return true;
  };
  auto lit = [&](char c) { return i < s.size() && s[i++] == c; };
  unsigned y = 0;
  if (!num(4, y, true) || !lit('-') || !num(2, out.month) || !lit('-') || !num(2, out.day) ||
      !lit('T') || !num(2, out.hour) || !lit(':') || !num(2, out.minute) || !lit(':') ||
      !num(2, out.second))
    return false;
  out.year = neg ? -static_cast<int64_t>(y) : y;
  if (i < s.size() && s[i] == '.') {
    ++i;
    size_t start = i;
    double scale = 0.1;
    while (i < s.size() && IsDigit(s[i])) { out.fraction += (s[i] - '0') * scale; scale /= 10; ++i; }
    if (i == start) return false;
  }
  if (i < s.size()) {
    if (s[i] == 'Z') {
      ++i;
    } else if (s[i] == '+' || s[i] == '-') {
      ++i;
      unsigned th = 0, tm = 0;
      if (!num(2, th) || !lit(':') || !num(2, tm) || th > 14 || tm > 59) return false;
    } else {
      return false;
    }
  }
  if (i != s.size()) return false;
  if (out.month < 1 || out.month > 12 || out.day < 1) return false;
  static const unsigned mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  unsigned dim = mdays[out.month - 1] + (out.month == 2 && LeapYear(out.year) ? 1 : 0);
  if (out.day > dim) return false;
  if (out.hour == 24) return out.minute == 0 && out.second == 0 && out.fraction == 0;
  return out.hour < 24 && out.minute < 60 && out.second < 60;
}

bool IsDecimalLexical(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t intDigits = 0, fracDigits = 0;
  while (i < s.size() && IsDigit(s[i])) { ++i; ++intDigits; }
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) { ++i; ++fracDigits; }
  }
  return i == s.size() && intDigits + fracDigits > 0;
}

}  // namespace

// ---- decimal -----------------------------------------------------------------

void TXSDecimal::XSToNative(std::string_view text) {
  std::string_view s = TrimXS(text);
  if (!IsDecimalLexical(s)) BadValue(text, "decimal");
  text_ = std::string(s);
}

TXSDecimal TXSDecimal::FromDouble(double v) {
  if (!std::isfinite(v)) throw ESOAPDomConvertError("A decimal cannot hold " + DoubleToXS(v));
  char buf[400];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  TXSDecimal d;
  d.text_.assign(buf, p);
  return d;
}

double TXSDecimal::AsDouble() const { return XSToDouble(text_); }

// ---- date-time ---------------------------------------------------------------

void TXSDateTime::XSToNative(std::string_view text) {
  std::string_view s = TrimXS(text);
  DateTimeParts parts;
  if (!ParseDateTime(s, parts)) BadValue(text, "dateTime");
  text_ = std::string(s);
}

TXSDateTime TXSDateTime::FromDateTime(double days) {
  // Whole milliseconds, so that 0.125 day is exactly 03:00:00.
  const double msTotal = std::round(days * 86400000.0);
  int64_t ms = static_cast<int64_t>(msTotal);
  int64_t day = ms >= 0 ? ms / 86400000 : -((-ms + 86399999) / 86400000);
  int64_t rest = ms - day * 86400000;
  int64_t y;
  unsigned m, d;
  CivilFromDays(day, y, m, d);
  char buf[64];
  const int msPart = static_cast<int>(rest % 1000);
  int n = std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02d:%02d:%02d", static_cast<long long>(y), m, d,
                        static_cast<int>(rest / 3600000), static_cast<int>(rest / 60000 % 60),
                        static_cast<int>(rest / 1000 % 60));
  if (msPart) std::snprintf(buf + n, sizeof buf - n, ".%03d", msPart);
  TXSDateTime t;
  t.text_ = buf;
  return t;
}

double TXSDateTime::AsDateTime() const {
  DateTimeParts p;
  ParseDateTime(text_, p);
  const double secs = p.hour * 3600.0 + p.minute * 60.0 + p.second + p.fraction;
  return static_cast<double>(DaysFromCivil(p.year, p.month, p.day)) + secs / 86400.0;
}

// ---- base64 --------------------------------------------------------------------

namespace {
const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string EncodeBase64(const uint8_t* data, size_t size) {
  std::string out;
  out.reserve((size + 2) / 3 * 4);
  for (size_t i = 0; i < size; i += 3) {
    uint32_t n = data[i] << 16;
    if (i + 1 < size) n |= data[i + 1] << 8;
    if (i + 2 < size) n |= data[i + 2];
    out += kB64[(n >> 18) & 63];
    out += kB64[(n >> 12) & 63];
    out += i + 1 < size ? kB64[(n >> 6) & 63] : '=';
    out += i + 2 < size ? kB64[n & 63] : '=';
  }
  return out;
}

TByteDynArray DecodeBase64(std::string_view text) {
  std::string clean;
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') clean += c;
  if (clean.size() % 4 != 0) BadValue(text, "base64Binary");
  TByteDynArray out;
  for (size_t i = 0; i < clean.size(); i += 4) {
    uint32_t n = 0;
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      char c = clean[i + k];
      int v;
      if (c == '=') {
        if (i + 4 != clean.size() || k < 2) BadValue(text, "base64Binary");
        ++pad;
        v = 0;
      } else {
        if (pad) BadValue(text, "base64Binary");
        const char* p = std::char_traits<char>::find(kB64, 64, c);
        if (!p) BadValue(text, "base64Binary");
        v = static_cast<int>(p - kB64);
      }
      n = (n << 6) | static_cast<uint32_t>(v);
    }
    out.push_back(static_cast<uint8_t>(n >> 16));
    if (pad < 2) out.push_back(static_cast<uint8_t>(n >> 8));
    if (pad < 1) out.push_back(static_cast<uint8_t>(n));
  }
  return out;
}

// ---- double ------------------------------------------------------------------------

std::string DoubleToXS(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, p);
}

double XSToDouble(std::string_view raw) {
  std::string_view s = TrimXS(raw);
  if (s == "INF" || s == "+INF") return std::numeric_limits<double>::infinity();
  if (s == "-INF") return -std::numeric_limits<double>::infinity();
  if (s == "NaN") return std::numeric_limits<double>::quiet_NaN();
  if (s.empty() || s.find_first_not_of("0123456789+-.eE") != std::string_view::npos) BadValue(raw, "double");
  std::string_view n = s[0] == '+' ? s.substr(1) : s;
  double v = 0;
  auto [p, ec] = std::from_chars(n.data(), n.data() + n.size(), v);
  if (ec != std::errc() || p != n.data() + n.size()) BadValue(raw, "double");
  return v;
}

// ---- classes ---------------------------------------------------------------------------

const PropInfo* ClassInfo::Find(std::string_view prop) const {
  for (const auto& p : props)
    if (p.name == prop) return &p;
  return nullptr;
}

bool ClassInfo::InheritsFrom(const ClassInfo& other) const {
  for (const ClassInfo* c = this; c; c = c->parent)
    if (c == &other) return true;
  return false;
}

// ---- built-in value descriptions -------------------------------------------------------

namespace detail {

namespace {
template <class T>
TypeDesc Simple(Kind kind, const char* schema, std::function<std::string(const T&)> to,
                std::function<T(std::string_view)> from) {
  TypeDesc t{kind, schema};
  t.toText = [to](const void* v) { return to(*static_cast<const T*>(v)); };
  t.fromText = [from](void* v, std::string_view s) { *static_cast<T*>(v) = from(s); };
  return t;
}

template <class I>
TypeDesc IntegerDesc(Kind kind, const char* schema) {
  return Simple<I>(kind, schema, [](const I& v) { return std::to_string(v); },
                   [schema](std::string_view s) { return ParseInteger<I>(s, schema); });
}

template <class W>
TypeDesc WrapperDesc(Kind kind, const char* schema) {
  TypeDesc t{kind, schema};
  t.toText = [](const void* v) { return (*static_cast<const std::unique_ptr<W>*>(v))->NativeToXS(); };
  t.fromText = [](void* v, std::string_view s) {
    *static_cast<std::unique_ptr<W>*>(v) = std::make_unique<W>(s);
  };
  t.isNull = [](const void* v) { return !*static_cast<const std::unique_ptr<W>*>(v); };
  t.makeValue = [](void* v) { *static_cast<std::unique_ptr<W>*>(v) = std::make_unique<W>(); };
  t.reset = [](void* v) { static_cast<std::unique_ptr<W>*>(v)->reset(); };
  return t;
}
}  // namespace

const TypeDesc& TextDesc() {
  static const TypeDesc d = Simple<std::string>(
      Kind::Text, "string", [](const std::string& s) { return s; },
      [](std::string_view s) { return std::string(s); });
  return d;
}
const TypeDesc& Int16Desc() { static const TypeDesc d = IntegerDesc<int16_t>(Kind::Int16, "short"); return d; }
const TypeDesc& Int32Desc() { static const TypeDesc d = IntegerDesc<int32_t>(Kind::Int32, "int"); return d; }
const TypeDesc& Int64Desc() { static const TypeDesc d = IntegerDesc<int64_t>(Kind::Int64, "long"); return d; }
const TypeDesc& ByteDesc() { static const TypeDesc d = IntegerDesc<uint8_t>(Kind::Byte, "unsignedByte"); return d; }

const TypeDesc& BooleanDesc() {
  static const TypeDesc d = Simple<bool>(
      Kind::Boolean, "boolean", [](const bool& b) { return std::string(b ? "true" : "false"); },
      [](std::string_view raw) {
        std::string_view s = TrimXS(raw);
        if (s == "true" || s == "1") return true;
        if (s == "false" || s == "0") return false;
        BadValue(raw, "boolean");
      });
  return d;
}

const TypeDesc& DoubleDesc() {
  static const TypeDesc d = Simple<double>(Kind::Double, "double", [](const double& v) { return DoubleToXS(v); },
                                           [](std::string_view s) { return XSToDouble(s); });
  return d;
}

const TypeDesc& DecimalDesc() { static const TypeDesc d = WrapperDesc<TXSDecimal>(Kind::Decimal, "decimal"); return d; }
const TypeDesc& DateTimeDesc() { static const TypeDesc d = WrapperDesc<TXSDateTime>(Kind::DateTime, "dateTime"); return d; }

const TypeDesc& BytesDesc() {
  static const TypeDesc d = Simple<TByteDynArray>(
      Kind::Bytes, "base64Binary", [](const TByteDynArray& b) { return EncodeBase64(b.data(), b.size()); },
      [](std::string_view s) { return DecodeBase64(s); });
  return d;
}

const TypeDesc& VariantDesc() {
  static const TypeDesc d{Kind::Variant, "anyType"};
  return d;
}

const TypeDesc& XmlDesc() {
  static const TypeDesc d = [] {
    TypeDesc t{Kind::Xml, "anyType"};
    t.toText = [](const void* v) { return static_cast<const TXMLData*>(v)->XML; };
    t.fromText = [](void* v, std::string_view s) { static_cast<TXMLData*>(v)->XML = std::string(s); };
    return t;
  }();
  return d;
}

TypeDesc MakeEnumDesc(const EnumInfo& info, std::function<int(const void*)> get,
                      std::function<void(void*, int)> set) {
  TypeDesc t{Kind::Enum, ""};
  t.enumInfo = &info;
  t.toText = [&info, get](const void* v) {
    int o = get(v);
    if (o < 0 || static_cast<size_t>(o) >= info.values.size())
      throw ESOAPDomConvertError("Value " + std::to_string(o) + " is outside enumeration " + info.name);
    return info.values[static_cast<size_t>(o)];
  };
  t.fromText = [&info, set](void* v, std::string_view raw) {
    std::string_view s = TrimXS(raw);
    for (size_t i = 0; i < info.values.size(); ++i)
      if (info.values[i] == s) { set(v, static_cast<int>(i)); return; }
    throw ESOAPDomConvertError("'" + std::string(raw) + "' is not a value of enumeration " + info.name);
  };
  return t;
}

}  // namespace detail
}  // namespace nf::soap
