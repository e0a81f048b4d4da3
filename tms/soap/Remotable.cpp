// Lexical forms of the XML Schema value kinds and the built-in value
// descriptions. Every conversion here is locale-independent (to_chars and
// from_chars), so a decimal is written with "." whatever the process locale.
#include "tms/soap/Remotable.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>

namespace nf::soap {

namespace {

// Converts values between their C++ form and XML Schema text, and defines the built-in TypeDesc
// constants that lead to those conversions. A description's toText or fromText calls a small
// adapter, which casts the void pointer to the described type and passes it to the parser or
// formatter for that type; text that does not fit raises ESOAPDomConvertError. The decimal and
// date-time wrappers keep the checked text itself and compute a number only when asked. The rest
// is the ownership code of object slots and the process-long store of property tables.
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
  // from_chars accepts no leading plus sign, which XML Schema allows, so one is taken off.
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  if (digits.empty() || digits[0] == '+') BadValue(raw, type);
  I v{};
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  // Both tests are needed: the error code catches a value out of range, such as 300 for an
  // unsignedByte, and the end pointer catches trailing characters, as in 12x.
  if (ec != std::errc() || p != digits.data() + digits.size()) BadValue(raw, type);
  return v;
}

// Days from 1899-12-30 to the civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the year's end.
  y -= m <= 2;
  // Rounds down for negative years too: year -1 gives era -1, which keeps yoe within 0 to 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Months count from March as 0, and (153 * month + 2) / 5 gives the days before that month: 31
  // for April, 61 for May.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468 + 25569;  // 1970-01-01 is day 25569
}

// The inverse of DaysFromCivil. Day 0 becomes 693899 after the shift, which is era 4, year 299 of
// the era and day 304 of the March-based year, hence 1899-12-30.
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468 - 25569;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing by 365, so the last day of an era, 146096, still gives
  // year 399 and not 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // January and February go back to the calendar year that follows the March-based one.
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
  // Reads exactly width digits, or at least that many for the year. A surplus digit is left
  // unread, so 2024-011 fails at the next literal.
  auto num = [&](size_t width, unsigned& v, bool atLeast = false) {
    size_t start = i;
    while (i < s.size() && IsDigit(s[i]) && (atLeast || i - start < width)) ++i;
    if (i - start < width) return false;
    v = 0;
    for (size_t k = start; k < i; ++k) v = v * 10 + static_cast<unsigned>(s[k] - '0');
    return true;
  };
  // Moves on even when the character differs, which does no harm because each use here gives up on
  // false.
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
    // Each digit adds a tenth of the weight of the one before: .25 gives 2 * 0.1 + 5 * 0.01.
    while (i < s.size() && IsDigit(s[i])) { out.fraction += (s[i] - '0') * scale; scale /= 10; ++i; }
    if (i == start) return false;
  }
  if (i < s.size()) {
    if (s[i] == 'Z') {
      ++i;
    } else if (s[i] == '+' || s[i] == '-') {
      ++i;
      unsigned th = 0, tm = 0;
      // The offset is checked but not stored in out, so AsDateTime works on the clock time as
      // written.
      if (!num(2, th) || !lit(':') || !num(2, tm) || th > 14 || tm > 59) return false;
    } else {
      return false;
    }
  }
  if (i != s.size()) return false;
  // The month has to be checked before it indexes mdays.
  if (out.month < 1 || out.month > 12 || out.day < 1) return false;
  static const unsigned mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  unsigned dim = mdays[out.month - 1] + (out.month == 2 && LeapYear(out.year) ? 1 : 0);
  if (out.day > dim) return false;
  // 24:00:00 is the end of the day; AsDateTime turns it into a full 86400 seconds, which is
  // midnight of the next day.
  if (out.hour == 24) return out.minute == 0 && out.second == 0 && out.fraction == 0;
  return out.hour < 24 && out.minute < 60 && out.second < 60;
}

// Digits may be missing on one side of the point but not on both: 5. and .5 pass, a lone point
// does not. An exponent is refused.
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

TXSDecimal::~TXSDecimal() = default;

void TXSDecimal::XSToNative(std::string_view text) {
  std::string_view s = TrimXS(text);
  if (!IsDecimalLexical(s)) BadValue(text, "decimal");
  // Assigned only after the check, so a refused text leaves the old value. The digits stay as
  // received: 1.50 does not become 1.5.
  text_ = std::string(s);
}

TXSDecimal TXSDecimal::FromDouble(double v) {
  // xs:decimal has no form for infinity or NaN.
  if (!std::isfinite(v)) throw ESOAPDomConvertError("A decimal cannot hold " + DoubleToXS(v));
  char buf[400];
  // Fixed notation, because a decimal may not carry an exponent. The largest doubles take 309
  // digits and the tiniest under 330 characters, so the buffer suffices.
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  TXSDecimal d;
  d.text_.assign(buf, p);
  return d;
}

// Rounds to the nearest double, and throws when the decimal lies beyond the range of one.
double TXSDecimal::AsDouble() const { return XSToDouble(text_); }

// ---- date-time ---------------------------------------------------------------

TXSDateTime::~TXSDateTime() = default;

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
  // Rounds the day down, so that the rest is never negative. For -0.25 the day is -1 and the rest
  // 64800000 ms, which gives 1899-12-29T18:00:00.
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
  // Milliseconds are written only when there are some, always as three digits: half a second is
  // .500.
  if (msPart) std::snprintf(buf + n, sizeof buf - n, ".%03d", msPart);
  TXSDateTime t;
  t.text_ = buf;
  return t;
}

double TXSDateTime::AsDateTime() const {
  DateTimeParts p;
  ParseDateTime(text_, p);
  const double secs = p.hour * 3600.0 + p.minute * 60.0 + p.second + p.fraction;
  // Whole days plus the fraction of a day: 1900-01-01T12:00:00 is 2 + 43200 / 86400 = 2.5.
  return static_cast<double>(DaysFromCivil(p.year, p.month, p.day)) + secs / 86400.0;
}

// ---- base64 --------------------------------------------------------------------

namespace {
const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string EncodeBase64(const uint8_t* data, size_t size) {
  std::string out;
  // Four characters for each started group of three bytes.
  out.reserve((size + 2) / 3 * 4);
  for (size_t i = 0; i < size; i += 3) {
    uint32_t n = data[i] << 16;
    if (i + 1 < size) n |= data[i + 1] << 8;
    if (i + 2 < size) n |= data[i + 2];
    out += kB64[(n >> 18) & 63];
    out += kB64[(n >> 12) & 63];
    // A missing second or third byte becomes padding, so the single byte 0x4D is written as TQ==.
    out += i + 1 < size ? kB64[(n >> 6) & 63] : '=';
    out += i + 2 < size ? kB64[n & 63] : '=';
  }
  return out;
}

TByteDynArray DecodeBase64(std::string_view text) {
  std::string clean;
  // White space is dropped wherever it stands, since base64 in XML is often broken into lines.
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
        // Padding may stand only in the last group, and there only as its third or fourth
        // character.
        if (i + 4 != clean.size() || k < 2) BadValue(text, "base64Binary");
        ++pad;
        v = 0;
      } else {
        // No data character may follow padding within a group.
        if (pad) BadValue(text, "base64Binary");
        // The length of 64 keeps the array's terminating zero out of the search, so a zero
        // character in the input is refused.
        const char* p = std::char_traits<char>::find(kB64, 64, c);
        if (!p) BadValue(text, "base64Binary");
        v = static_cast<int>(p - kB64);
      }
      n = (n << 6) | static_cast<uint32_t>(v);
    }
    out.push_back(static_cast<uint8_t>(n >> 16));
    // One padding character leaves two bytes in the group, two leave one.
    if (pad < 2) out.push_back(static_cast<uint8_t>(n >> 8));
    if (pad < 1) out.push_back(static_cast<uint8_t>(n));
  }
  return out;
}

// ---- double ------------------------------------------------------------------------

std::string DoubleToXS(double v) {
  // XML Schema has its own spellings for the special values, which to_chars would write
  // differently.
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  char buf[64];
  // Without a precision, to_chars writes the shortest text that reads back as the same double,
  // with an exponent where that is shorter.
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, p);
}

double XSToDouble(std::string_view raw) {
  std::string_view s = TrimXS(raw);
  if (s == "INF" || s == "+INF") return std::numeric_limits<double>::infinity();
  if (s == "-INF") return -std::numeric_limits<double>::infinity();
  if (s == "NaN") return std::numeric_limits<double>::quiet_NaN();
  // from_chars would also take inf and nan in any letter case; this filter leaves only the three
  // special spellings matched above.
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
  // Classes are compared by the address of their ClassInfo, so a copied description does not
  // match. A class counts as inheriting from itself.
  for (const ClassInfo* c = this; c; c = c->parent)
    if (c == &other) return true;
  return false;
}

TObjectSlots::TObjectSlots(TObjectSlots&& other) noexcept : slots_(std::move(other.slots_)) {}

TObjectSlots& TObjectSlots::operator=(TObjectSlots&& other) noexcept {
  // The old objects are set aside and freed only once the new slots are in place.
  std::vector<TObjectPtr> old = std::move(slots_);
  slots_ = std::move(other.slots_);
  for (TObjectPtr& slot : old) slot.reset();
  return *this;
}

TObjectSlots::~TObjectSlots() { clear(); }

void TObjectSlots::reserve(size_t n) { slots_.reserve(n); }

void TObjectSlots::clear() {
  // Freed one by one because the vector itself promises no order of destruction.
  for (TObjectPtr& slot : slots_) slot.reset();
  slots_.clear();
}

// The reference holds only until the array grows again.
TObjectPtr& TObjectSlots::AddSlot() { return slots_.emplace_back(); }

void TObjectSlots::Add(TRemotable* object) {
  TObjectPtr slot;
  slot.reset(object);  // freed here should the vector fail to grow
  slots_.push_back(std::move(slot));
}

namespace detail {

bool ObjectFieldIsNull(const void* v) { return !*static_cast<const TObjectPtr*>(v); }
const TRemotable* ObjectFieldObject(const void* v) { return static_cast<const TObjectPtr*>(v)->get(); }
void ObjectFieldReset(void* v) { static_cast<TObjectPtr*>(v)->reset(); }

std::span<const PropInfo> KeepProps(std::vector<PropInfo> props) {
  // A deque leaves earlier tables where they are when another is added, so the spans already
  // handed out stay valid.
  static std::deque<std::vector<PropInfo>> kept;
  static std::mutex lock;
  // Classes may build their descriptions on first use from different threads, and they share this
  // one store.
  std::lock_guard<std::mutex> hold(lock);
  return kept.emplace_back(std::move(props));
}

// ---- built-in value descriptions -------------------------------------------------------

namespace {
// The cast is unchecked: v must point to a T, which holds only if the description used belongs to
// the field's type.
template <class T>
const T& As(const void* v) { return *static_cast<const T*>(v); }
template <class T>
T& As(void* v) { return *static_cast<T*>(v); }

template <class I>
std::string IntegerOut(const TypeDesc&, const void* v) { return std::to_string(As<I>(v)); }
template <class I>
void IntegerIn(const TypeDesc& t, void* v, std::string_view s) { As<I>(v) = ParseInteger<I>(s, t.schemaName); }

// Dereferences the holder, so isNull has to be asked first.
template <class W>
std::string WrapperOut(const TypeDesc&, const void* v) { return As<std::unique_ptr<W>>(v)->NativeToXS(); }
// The new wrapper is made before the old one is replaced, so a text that throws leaves the holder
// unchanged.
template <class W>
void WrapperIn(const TypeDesc&, void* v, std::string_view s) { As<std::unique_ptr<W>>(v) = std::make_unique<W>(s); }
template <class W>
bool WrapperIsNull(const void* v) { return !As<std::unique_ptr<W>>(v); }
template <class W>
void WrapperMake(void* v) { As<std::unique_ptr<W>>(v) = std::make_unique<W>(); }
template <class W>
void WrapperReset(void* v) { As<std::unique_ptr<W>>(v).reset(); }

// Sets no isNull, makeValue or reset: an integer has no empty state, and those pointers stay null.
template <class I>
constexpr TypeDesc Integer(Kind kind, const char* schema) {
  return {.kind = kind, .schemaName = schema, .toTextOf = &IntegerOut<I>, .fromTextOf = &IntegerIn<I>};
}

template <class W>
constexpr TypeDesc Wrapper(Kind kind, const char* schema) {
  return {.kind = kind,
          .schemaName = schema,
          .toTextOf = &WrapperOut<W>,
          .fromTextOf = &WrapperIn<W>,
          .isNull = &WrapperIsNull<W>,
          .makeValue = &WrapperMake<W>,
          .reset = &WrapperReset<W>};
}

std::string TextOut(const TypeDesc&, const void* v) { return As<std::string>(v); }
// Text is kept untrimmed, as its white space is part of the value.
void TextIn(const TypeDesc&, void* v, std::string_view s) { As<std::string>(v) = std::string(s); }

std::string BooleanOut(const TypeDesc&, const void* v) { return As<bool>(v) ? "true" : "false"; }
void BooleanIn(const TypeDesc&, void* v, std::string_view raw) {
  std::string_view s = TrimXS(raw);
  // The match is case-sensitive, so TRUE is refused.
  if (s == "true" || s == "1") As<bool>(v) = true;
  else if (s == "false" || s == "0") As<bool>(v) = false;
  else BadValue(raw, "boolean");
}

std::string DoubleOut(const TypeDesc&, const void* v) { return DoubleToXS(As<double>(v)); }
void DoubleIn(const TypeDesc&, void* v, std::string_view s) { As<double>(v) = XSToDouble(s); }

std::string BytesOut(const TypeDesc&, const void* v) {
  const auto& b = As<TByteDynArray>(v);
  return EncodeBase64(b.data(), b.size());
}
void BytesIn(const TypeDesc&, void* v, std::string_view s) { As<TByteDynArray>(v) = DecodeBase64(s); }

std::string XmlOut(const TypeDesc&, const void* v) { return As<TXMLData>(v).XML; }
// The fragment is stored as it comes; its form is not checked here.
void XmlIn(const TypeDesc&, void* v, std::string_view s) { As<TXMLData>(v).XML = std::string(s); }
}  // namespace

// constinit makes these constants ready before any dynamic initialisation, so static objects in
// other source files may use them in any order.
constinit const TypeDesc kText{.kind = Kind::Text, .schemaName = "string", .toTextOf = &TextOut, .fromTextOf = &TextIn};
constinit const TypeDesc kInt16 = Integer<int16_t>(Kind::Int16, "short");
constinit const TypeDesc kInt32 = Integer<int32_t>(Kind::Int32, "int");
constinit const TypeDesc kInt64 = Integer<int64_t>(Kind::Int64, "long");
constinit const TypeDesc kByte = Integer<uint8_t>(Kind::Byte, "unsignedByte");
constinit const TypeDesc kBoolean{
    .kind = Kind::Boolean, .schemaName = "boolean", .toTextOf = &BooleanOut, .fromTextOf = &BooleanIn};
constinit const TypeDesc kDouble{.kind = Kind::Double, .schemaName = "double", .toTextOf = &DoubleOut, .fromTextOf = &DoubleIn};
constinit const TypeDesc kDecimal = Wrapper<TXSDecimal>(Kind::Decimal, "decimal");
constinit const TypeDesc kDateTime = Wrapper<TXSDateTime>(Kind::DateTime, "dateTime");
constinit const TypeDesc kBytes{
    .kind = Kind::Bytes, .schemaName = "base64Binary", .toTextOf = &BytesOut, .fromTextOf = &BytesIn};

// BytesOut and BytesIn are local to this source file; these two give kNamedBytes in the header
// something it can link to.
std::string BytesToText(const TypeDesc& t, const void* v) { return BytesOut(t, v); }
void BytesFromText(const TypeDesc& t, void* v, std::string_view s) { BytesIn(t, v, s); }
// Has no text functions, so toText and fromText must not be called on it.
constinit const TypeDesc kVariant{.kind = Kind::Variant, .schemaName = "anyType"};
constinit const TypeDesc kXml{.kind = Kind::Xml, .schemaName = "anyType", .toTextOf = &XmlOut, .fromTextOf = &XmlIn};

std::string EnumToText(const TypeDesc& t, const void* v) {
  int o;
  // Copied as bytes because the field's real type is some enumeration, not int.
  std::memcpy(&o, v, sizeof o);
  const EnumInfo& info = *t.enumInfo;
  // The negative case is tested first, since the cast would turn it into a huge index.
  if (o < 0 || static_cast<size_t>(o) >= info.values.size())
    throw ESOAPDomConvertError("Value " + std::to_string(o) + " is outside enumeration " + info.name);
  return std::string(info.values[static_cast<size_t>(o)]);
}

// The position in the value list becomes the ordinal: with values A and B, the text B stores 1.
// Letter case counts, and the field is written only on a match.
void EnumFromText(const TypeDesc& t, void* v, std::string_view raw) {
  std::string_view s = TrimXS(raw);
  const EnumInfo& info = *t.enumInfo;
  for (size_t i = 0; i < info.values.size(); ++i)
    if (info.values[i] == s) {
      const int o = static_cast<int>(i);
      std::memcpy(v, &o, sizeof o);
      return;
    }
  throw ESOAPDomConvertError("'" + std::string(raw) + "' is not a value of enumeration " + info.name);
}

}  // namespace detail
}  // namespace nf::soap
