// Variant conversions and comparison.
#include "platform/core/Variant.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"

namespace core {

namespace {

// Being [[noreturn]], it can close a branch of a value-returning conversion without a return
// statement after it.
[[noreturn]] void CastError(VarTypeTag from, const char* to) {
  throw EVariantTypeCastError("Could not convert variant of type (" + VarTypeName(from) +
                              ") into type (" + to + ")");
}

bool IsIntegerTag(VarTypeTag t) {
  switch (t) {
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
    // Boolean belongs here because its value is kept in i_, so conversions where True has a value
    // of its own must test for varBoolean first.
    case varLongWord: case varInt64: case varBoolean:
      return true;
    default:
      return false;
  }
}

// Banker's rounding, as the original's Variant-to-integer conversion; false
// when the value has no 64-bit integer.
bool RoundToInt64(double d, int64_t& out) {
  // Uses the current rounding mode, by default half to even: 2.5 gives 2 and 3.5 gives 4.
  double r = std::nearbyint(d);
  // The upper bound is exclusive because 2^63 is a valid double but one more than the largest
  // int64_t. The negated test also turns away NaN, for which both comparisons are false.
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) return false;
  out = static_cast<int64_t>(r);
  return true;
}

bool ParseNumber(const std::string& text, double& out) {
  // The default settings go first, so a text that both accept takes their reading.
  return TryStrToFloat(text, out) || TryStrToFloat(text, out, DotFormatSettings());
}

}  // namespace

std::string VarTypeName(VarTypeTag t) {
  switch (t) {
    case varEmpty: return "Empty";
    case varNull: return "Null";
    case varSmallint: return "Smallint";
    case varInteger: return "Integer";
    case varSingle: return "Single";
    case varDouble: return "Double";
    case varCurrency: return "Currency";
    case varDate: return "Date";
    case varOleStr: return "OleStr";
    case varBoolean: return "Boolean";
    case varShortInt: return "ShortInt";
    case varByte: return "Byte";
    case varWord: return "Word";
    case varLongWord: return "LongWord";
    case varInt64: return "Int64";
    case varString: return "String";
    case varUString: return "UnicodeString";
    case varBytes: return "Array Byte";
    default: return "Unknown";
  }
}

const std::string& Variant::NoText() {
  // A static string lets RawText return a reference that outlives the call.
  static const std::string none;
  return none;
}

bool Variant::IsNumeric() const {
  return IsIntegerTag(tag_) || tag_ == varDouble || tag_ == varSingle || tag_ == varCurrency;
}

std::string Variant::AsString() const {
  switch (tag_) {
    case varEmpty:
    case varNull:
      return "";
    case varBoolean:
      return i_ ? "True" : "False";
    case varDouble:
    case varSingle:
    case varCurrency:
      return FloatToStr(d_);
    case varDate:
      return DateTimeToStr(d_);
    case varUString:
    case varString:
    case varOleStr:
    case varBytes:
      return s_;
    default:
      if (IsIntegerTag(tag_)) return std::to_string(i_);
      CastError(tag_, "UnicodeString");
  }
}

double Variant::ConvertToFloat() const {
  // True is stored as 1 but reads as -1 when converted to a number, so Variant(true) does not
  // equal Variant(1). ConvertToInt64 keeps the same rule.
  if (IsIntegerTag(tag_)) return tag_ == varBoolean ? (i_ ? -1.0 : 0.0) : static_cast<double>(i_);
  switch (tag_) {
    case varDouble: case varSingle: case varCurrency: case varDate:
      return d_;
    // Empty reads as 0, while Null and bytes go on to the default branch and raise.
    case varEmpty:
      return 0.0;
    case varUString: case varString: case varOleStr: {
      double v;
      if (ParseNumber(s_, v)) return v;
      throw EVariantTypeCastError("Could not convert variant of type (" + VarTypeName(tag_) +
                                  ") into type (Double)");
    }
    default:
      CastError(tag_, "Double");
  }
}

int64_t Variant::ConvertToInt64() const {
  if (IsIntegerTag(tag_)) return tag_ == varBoolean ? (i_ ? -1 : 0) : i_;
  switch (tag_) {
    case varDouble: case varSingle: case varCurrency: case varDate: {
      int64_t r;
      if (RoundToInt64(d_, r)) return r;
      CastError(tag_, "Int64");
    }
    case varEmpty:
      return 0;
    case varUString: case varString: case varOleStr: {
      int64_t iv;
      // Reading as an integer first keeps all 64 bits. Through a double, "9007199254740993" would
      // come back as 9007199254740992.
      if (TryStrToInt64(s_, iv)) return iv;
      double v;
      if (ParseNumber(s_, v) && RoundToInt64(v, iv)) return iv;
      CastError(tag_, "Int64");
    }
    default:
      CastError(tag_, "Int64");
  }
}

int Variant::AsInteger() const {
  int64_t v = AsInt64();
  // The value may fit 64 bits and still not an int: 3000000000 raises here rather than being cut
  // down.
  if (v < INT32_MIN || v > INT32_MAX) CastError(tag_, "Integer");
  return static_cast<int>(v);
}

bool Variant::AsBoolean() const {
  if (IsIntegerTag(tag_)) return i_ != 0;
  switch (tag_) {
    case varDouble: case varSingle: case varCurrency: case varDate:
      return d_ != 0.0;
    case varEmpty:
      return false;
    case varUString: case varString: case varOleStr: {
      // Trimming and folding serve the two words only; the number reading below gets the text as
      // it stands.
      std::string u = UpperCase(Trim(s_));
      if (u == "TRUE") return true;
      if (u == "FALSE") return false;
      double v;
      if (ParseNumber(s_, v)) return v != 0.0;
      CastError(tag_, "Boolean");
    }
    default:
      CastError(tag_, "Boolean");
  }
}

TDateTime Variant::AsDateTime() const {
  switch (tag_) {
    case varDate: case varDouble: case varSingle: case varCurrency:
      return d_;
    case varEmpty:
      return 0.0;
    case varUString: case varString: case varOleStr: {
      TDateTime d;
      if (TryStrToDateTime(s_, d)) return d;
      CastError(tag_, "Date");
    }
    default:
      // An integer counts days from 1899-12-30, so 2 is 1900-01-01. A Boolean is refused although
      // it shares i_.
      if (IsIntegerTag(tag_) && tag_ != varBoolean) return static_cast<double>(i_);
      CastError(tag_, "Date");
  }
}

Variant& Variant::CopyWithText(const Variant& o) {
  if (this == &o) return *this;
  // Both strings are alive, so plain assignment can reuse the room of s_. The tag is copied too,
  // since text and bytes may meet here.
  if (HoldsText() && o.HoldsText()) {
    s_ = o.s_;
    tag_ = o.tag_;
    return *this;
  }
  // The copy is made before this is touched, so a failed allocation leaves the old value whole;
  // the move that follows cannot throw.
  Variant copy(o);
  return *this = std::move(copy);
}

Variant& Variant::MoveWithText(Variant&& o) noexcept {
  if (this == &o) return *this;
  if (HoldsText() && o.HoldsText()) {
    s_ = std::move(o.s_);
  } else {
    // The order matters: DropText reads the old tag to know whether s_ is alive, the new member is
    // then set up, and tag_ changes last. The source keeps its tag and a moved-from string, which
    // its own destructor ends.
    DropText();
    if (o.HoldsText()) new (&s_) std::string(std::move(o.s_));
    else i_ = o.i_;
  }
  tag_ = o.tag_;
  return *this;
}

bool Variant::operator==(const Variant& o) const {
  if (IsNull() || o.IsNull()) return IsNull() && o.IsNull();
  if (IsEmpty() || o.IsEmpty()) {
    // Empty reads as "" beside a text and as 0 beside a number.
    const Variant& other = IsEmpty() ? o : *this;
    if (other.IsEmpty()) return true;
    if (other.IsText()) return other.s_.empty();
    if (other.IsNumeric() || other.IsDate()) return other.AsFloat() == 0.0;
    // Bytes end up here, so even an empty varBytes value differs from Empty.
    return false;
  }
  if (IsText() && o.IsText()) return s_ == o.s_;
  // Settled before the numeric attempt, whose fallback would compare bytes as text. Bytes equal
  // only bytes with the same content.
  if (tag_ == varBytes || o.tag_ == varBytes) return tag_ == o.tag_ && s_ == o.s_;
  try {
    // Variant(5) equals "5" this way. If a side raises EVariantError, the two texts are compared
    // instead.
    return AsFloat() == o.AsFloat();
  } catch (const EVariantError&) {
    return AsString() == o.AsString();
  }
}

int Variant::Compare(const Variant& a, const Variant& b, bool caseInsensitive) {
  bool an = a.IsNullOrEmpty(), bn = b.IsNullOrEmpty();
  // Null and Empty tie here, although operator== tells them apart.
  if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
  if (a.IsText() && b.IsText()) {
    // Without folding the order is by byte, so "Z" sorts before "a".
    int c = caseInsensitive ? UpperCase(a.s_).compare(UpperCase(b.s_)) : a.s_.compare(b.s_);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  try {
    double x = a.AsFloat(), y = b.AsFloat();
    return x < y ? -1 : (x > y ? 1 : 0);
  } catch (const EVariantError&) {
    int c = a.AsString().compare(b.AsString());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
}

std::string Variant::DebugString() const {
  if (IsNullOrEmpty()) return VarTypeName(tag_);
  return VarTypeName(tag_) + ":" + AsString();
}

}  // namespace core
