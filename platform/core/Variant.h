// Variant: the dynamically typed value of the original runtime (field values,
// parameter values, lookups). Type tags keep the original numbering because
// the module compares VarType() results.
//
// Conversions follow the original: Null or Empty to text gives ""; Null to a
// number or a Boolean raises EVariantTypeCastError; text to a number reads the
// module's decimal separator (","), and also "." when no "," is present.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/DateTime.h"

namespace core {

enum VarTypeTag : uint16_t {
  varEmpty = 0x0000,
  varNull = 0x0001,
  varSmallint = 0x0002,
  varInteger = 0x0003,
  varSingle = 0x0004,
  varDouble = 0x0005,
  varCurrency = 0x0006,
  varDate = 0x0007,
  varOleStr = 0x0008,
  varBoolean = 0x000B,
  varShortInt = 0x0010,
  varByte = 0x0011,
  varWord = 0x0012,
  varLongWord = 0x0013,
  varInt64 = 0x0014,
  varString = 0x0100,
  varUString = 0x0102,
  varArray = 0x2000,
  varBytes = varArray | varByte,  // binary data (BLOB contents)
};

class Variant {
public:
  Variant() noexcept : i_(0) {}  // Empty
  Variant(bool b) : tag_(varBoolean), i_(b ? 1 : 0) {}
  Variant(int v) : tag_(varInteger), i_(v) {}
  Variant(int64_t v) : tag_(varInt64), i_(v) {}
  Variant(long long v) : tag_(varInt64), i_(static_cast<int64_t>(v)) {}
  Variant(unsigned v) : tag_(varInt64), i_(v) {}
  Variant(double v) : tag_(varDouble), d_(v) {}
  Variant(const char* s) : tag_(varUString), s_(s ? s : "") {}
  Variant(std::string s) : tag_(varUString), s_(std::move(s)) {}
  Variant(std::string_view s) : tag_(varUString), s_(s) {}

  Variant(const Variant& o) : tag_(o.tag_) {
    if (o.HoldsText()) new (&s_) std::string(o.s_);
    else i_ = o.i_;
  }
  Variant(Variant&& o) noexcept : tag_(o.tag_) {
    if (o.HoldsText()) new (&s_) std::string(std::move(o.s_));
    else i_ = o.i_;
  }
  // Numbers over numbers (most cells and parameters) are copied inline.
  Variant& operator=(const Variant& o) {
    if (!HoldsText() && !o.HoldsText()) {
      tag_ = o.tag_;
      i_ = o.i_;
      return *this;
    }
    return CopyWithText(o);
  }
  Variant& operator=(Variant&& o) noexcept {
    if (!HoldsText() && !o.HoldsText()) {
      tag_ = o.tag_;
      i_ = o.i_;
      return *this;
    }
    return MoveWithText(std::move(o));
  }
  ~Variant() { DropText(); }

  static Variant Null() { Variant v; v.tag_ = varNull; return v; }
  static Variant FromDate(TDateTime d) { Variant v; v.tag_ = varDate; v.d_ = d; return v; }
  static Variant FromCurrency(double d) { Variant v; v.tag_ = varCurrency; v.d_ = d; return v; }
  static Variant FromSmallint(int16_t i) { Variant v; v.tag_ = varSmallint; v.i_ = i; return v; }
  static Variant FromBytes(std::string bytes) {
    Variant v(std::move(bytes));
    v.tag_ = varBytes;
    return v;
  }

  // Makes this the text `s`, as `*this = Variant(s)` does, reusing the room
  // the old text had (a parameter set once per row).
  void AssignText(std::string_view s) {
    if (HoldsText()) {
      s_.assign(s.data(), s.size());
    } else {
      new (&s_) std::string(s);
    }
    tag_ = varUString;
  }

  VarTypeTag VarType() const { return tag_; }
  bool IsNull() const { return tag_ == varNull; }
  bool IsEmpty() const { return tag_ == varEmpty; }
  bool IsNullOrEmpty() const { return tag_ == varNull || tag_ == varEmpty; }
  bool IsNumeric() const;  // integer kinds, floats, currency, Boolean
  bool IsText() const { return tag_ == varUString || tag_ == varString || tag_ == varOleStr; }
  bool IsDate() const { return tag_ == varDate; }

  // Conversions; see the file comment for the rules. Each raises
  // EVariantTypeCastError when the value cannot be converted.
  std::string AsString() const;
  // The common kinds are read here; the others, and the errors, out of line.
  double AsFloat() const {
    if (tag_ == varDouble) return d_;
    if (tag_ == varInteger || tag_ == varInt64) return static_cast<double>(i_);
    return ConvertToFloat();
  }
  int64_t AsInt64() const {
    if (tag_ == varInteger || tag_ == varInt64) return i_;
    return ConvertToInt64();
  }
  int AsInteger() const;
  bool AsBoolean() const;
  TDateTime AsDateTime() const;
  // The raw bytes of a varBytes value, or the text of a text value; ""
  // for any other value.
  const std::string& RawText() const { return HoldsText() ? s_ : NoText(); }

  // Equality as the original's "=" between Variants: Null equals only Null,
  // numbers compare by value, text by exact content; mixed text and number
  // compare the number against the text converted; Empty equals Empty, ""
  // and 0.
  bool operator==(const Variant& o) const;
  bool operator!=(const Variant& o) const { return !(*this == o); }
  // Orders for sorting and Locate: Null first, then by value.
  static int Compare(const Variant& a, const Variant& b, bool caseInsensitive = false);

  // Debug text: the tag name and the value.
  std::string DebugString() const;

private:
  // Which member of the union is alive follows from the tag: s_ for text
  // and bytes, i_ for integer kinds and Boolean, d_ for the others (Empty
  // and Null keep i_ at 0). A cell of a result is one of these, so it is
  // kept no bigger than a string and a tag.
  // The tags from varString up (varString, varUString, varBytes; varArray is
  // only varBytes' flag) all hold text, and below it only varOleStr: two
  // comparisons on every copy.
  bool HoldsText() const { return tag_ >= varString || tag_ == varOleStr; }
  void DropText() noexcept {
    if (HoldsText()) s_.~basic_string();
  }
  static const std::string& NoText();
  double ConvertToFloat() const;
  int64_t ConvertToInt64() const;
  // The assignments where either side holds text.
  Variant& CopyWithText(const Variant& o);
  Variant& MoveWithText(Variant&& o) noexcept;

  VarTypeTag tag_ = varEmpty;
  union {
    int64_t i_;
    double d_;
    std::string s_;
  };
};

inline bool VarIsNull(const Variant& v) { return v.IsNull(); }
inline bool VarIsEmpty(const Variant& v) { return v.IsEmpty(); }
inline bool VarIsClear(const Variant& v) { return v.IsEmpty(); }
inline VarTypeTag VarType(const Variant& v) { return v.VarType(); }
inline std::string VarToStr(const Variant& v) { return v.IsNullOrEmpty() ? std::string() : v.AsString(); }
std::string VarTypeName(VarTypeTag t);  // "Null", "Integer", "String"...

}  // namespace core
#pragma GCC visibility pop
