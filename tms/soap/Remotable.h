// The data side of the SOAP layer: the remotable base class, the exact
// decimal and date-time wrappers, and the run-time description of every value
// a message can carry (TypeDesc) and of every data-contract class (ClassInfo).
//
// Ownership: a data-contract object owns what its members hold. Object members
// are std::unique_ptr, arrays of objects are vectors of std::unique_ptr, so a
// setter that receives a new object frees the one it replaces, an array is
// never shared between two holders, and freeing the root frees the tree once.
//
// A class describes its members once, in wire order, through ClassBuilder in
// its StaticClassInfo(); the serialiser and the reader need nothing else.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Variant.h"

namespace nf::soap {

// A message that cannot be built or read (bad lexical form, unknown
// enumeration value, unregistered type, refused document).
class ESOAPDomConvertError : public core::Exception {
public:
  using core::Exception::Exception;
  std::string ClassName() const override { return "ESOAPDomConvertError"; }
};

// Element flags of a property, parameter or result.
enum ElementFlag : uint8_t {
  efNone = 0,
  efOptional = 1,     // may be absent (minOccurs 0)
  efUnbounded = 2,    // array written as repeated elements, no wrapper
  efNillable = 4,     // may travel as xsi:nil
  efUnqualified = 8,  // written without namespace qualification
};

enum class Kind {
  Text, Int16, Int32, Int64, Byte, Boolean, Double, Decimal, DateTime, Bytes,
  Variant, Enum, Class, Array, Xml
};

// XML Schema decimal held as its exact lexical form ("." separator always).
class TXSDecimal {
public:
  TXSDecimal() = default;
  // Throws ESOAPDomConvertError when text is not an xs:decimal lexical form.
  explicit TXSDecimal(std::string_view text) { XSToNative(text); }
  void XSToNative(std::string_view text);
  const std::string& NativeToXS() const { return text_; }
  // Shortest form that reads back as the same double; "." whatever the locale.
  static TXSDecimal FromDouble(double v);
  double AsDouble() const;

private:
  std::string text_ = "0";
};

// XML Schema dateTime held as its exact lexical form; AsDateTime converts to
// the platform's days-since-1899-12-30 (the offset, when present, is ignored).
class TXSDateTime {
public:
  TXSDateTime() = default;
  explicit TXSDateTime(std::string_view text) { XSToNative(text); }
  void XSToNative(std::string_view text);  // throws ESOAPDomConvertError
  const std::string& NativeToXS() const { return text_; }
  static TXSDateTime FromDateTime(double days);  // local time, no offset
  double AsDateTime() const;

private:
  std::string text_ = "1899-12-30T00:00:00";
};

// An XML document carried inside an element (a schema, a dataset): the
// element's content as XML text. Written back as parsed elements, so a
// fragment that is not well-formed is refused, never sent as text. Read
// content keeps the namespace declarations made inside it, not those of the
// enclosing elements.
struct TXMLData {
  std::string XML;
};

// Bytes travel as base64Binary.
using TByteDynArray = std::vector<uint8_t>;
std::string EncodeBase64(const uint8_t* data, size_t size);
TByteDynArray DecodeBase64(std::string_view text);  // throws ESOAPDomConvertError

// Locale-independent forms of the XML Schema number types.
std::string DoubleToXS(double v);
double XSToDouble(std::string_view text);  // throws ESOAPDomConvertError

class TRemotable;
struct ClassInfo;

struct EnumInfo {
  std::string name;                // C++ name of the enumeration
  std::vector<std::string> values; // wire names, ordinal order
};

// How to reach one value of one C++ type through a void pointer to it. Only
// the functions of the value's kind are set.
struct TypeDesc {
  TypeDesc(Kind k, std::string schema) : kind(k), schemaName(std::move(schema)) {}
  Kind kind;
  std::string schemaName;  // built-in XML Schema name ("string", "int"...)
  // Text, numbers, Boolean, Bytes, Enum, Decimal, DateTime
  std::function<std::string(const void*)> toText;
  std::function<void(void*, std::string_view)> fromText;
  // Decimal, DateTime, Class: the holder may be empty (no object).
  std::function<bool(const void*)> isNull;
  std::function<void(void*)> makeValue;  // gives an empty holder a fresh object
  std::function<void(void*)> reset;      // frees the object, leaves the holder empty
  // Class
  std::function<const ClassInfo&()> declaredClass;
  std::function<const TRemotable*(const void*)> object;
  std::function<TRemotable*(void*)> newObject;  // frees what the holder had
  // Enum
  const EnumInfo* enumInfo = nullptr;
  // Array
  std::function<const TypeDesc&()> item;
  std::function<size_t(const void*)> size;
  std::function<const void*(const void*, size_t)> at;
  std::function<void*(void*)> append;  // adds an empty item, returns it
  std::function<void(void*)> clear;
};

struct PropInfo {
  std::string name;  // element name
  const TypeDesc* type = nullptr;
  uint8_t flags = efNone;
  std::function<void*(TRemotable&)> field;
  std::function<bool*(TRemotable&)> specified;  // empty when not optional

  const void* Field(const TRemotable& o) const { return field(const_cast<TRemotable&>(o)); }
  bool IsStored(const TRemotable& o) const {
    return !specified || *specified(const_cast<TRemotable&>(o));
  }
};

struct ClassInfo {
  std::string name;                 // C++ class name
  const ClassInfo* parent = nullptr;  // the member class of an element class
  std::function<std::unique_ptr<TRemotable>()> create;
  std::vector<PropInfo> props;      // wire order
  const PropInfo* Find(std::string_view prop) const;
  bool InheritsFrom(const ClassInfo& other) const;
};

class TRemotable {
public:
  virtual ~TRemotable() = default;
  virtual const ClassInfo& ClassType() const = 0;
};

#define NF_REMOTABLE(Class)                                                    \
public:                                                                        \
  static const ::nf::soap::ClassInfo& StaticClassInfo();                       \
  const ::nf::soap::ClassInfo& ClassType() const override { return StaticClassInfo(); }

// ---- value descriptions per C++ type --------------------------------------

template <class T, class = void>
struct TypeOfT;  // undefined: the type cannot travel

template <class T>
const TypeDesc& TypeOf() { return TypeOfT<T>::get(); }

// A text under an XML type name of its own (a named string type).
template <class Tag>
struct TNamedText {
  std::string Value;
};

// Enumerations declare `const EnumInfo& EnumInfoOf(E*)` beside themselves.
template <class E>
concept RemotableEnum = std::is_enum_v<E> && requires(E* p) {
  { EnumInfoOf(p) } -> std::same_as<const EnumInfo&>;
};

namespace detail {
const TypeDesc& TextDesc();
const TypeDesc& Int16Desc();
const TypeDesc& Int32Desc();
const TypeDesc& Int64Desc();
const TypeDesc& ByteDesc();
const TypeDesc& BooleanDesc();
const TypeDesc& DoubleDesc();
const TypeDesc& DecimalDesc();
const TypeDesc& DateTimeDesc();
const TypeDesc& BytesDesc();
const TypeDesc& VariantDesc();
const TypeDesc& XmlDesc();
TypeDesc MakeEnumDesc(const EnumInfo& info, std::function<int(const void*)> get,
                      std::function<void(void*, int)> set);
}  // namespace detail

template <> struct TypeOfT<std::string> { static const TypeDesc& get() { return detail::TextDesc(); } };
template <> struct TypeOfT<int16_t> { static const TypeDesc& get() { return detail::Int16Desc(); } };
template <> struct TypeOfT<int32_t> { static const TypeDesc& get() { return detail::Int32Desc(); } };
template <> struct TypeOfT<int64_t> { static const TypeDesc& get() { return detail::Int64Desc(); } };
template <> struct TypeOfT<uint8_t> { static const TypeDesc& get() { return detail::ByteDesc(); } };
template <> struct TypeOfT<bool> { static const TypeDesc& get() { return detail::BooleanDesc(); } };
template <> struct TypeOfT<double> { static const TypeDesc& get() { return detail::DoubleDesc(); } };
template <> struct TypeOfT<std::unique_ptr<TXSDecimal>> { static const TypeDesc& get() { return detail::DecimalDesc(); } };
template <> struct TypeOfT<std::unique_ptr<TXSDateTime>> { static const TypeDesc& get() { return detail::DateTimeDesc(); } };
template <> struct TypeOfT<TByteDynArray> { static const TypeDesc& get() { return detail::BytesDesc(); } };
template <> struct TypeOfT<core::Variant> { static const TypeDesc& get() { return detail::VariantDesc(); } };
template <> struct TypeOfT<TXMLData> { static const TypeDesc& get() { return detail::XmlDesc(); } };

template <class Tag>
struct TypeOfT<TNamedText<Tag>> {
  static const TypeDesc& get() {
    static const TypeDesc d = [] {
      TypeDesc t = detail::TextDesc();
      t.toText = [](const void* v) { return static_cast<const TNamedText<Tag>*>(v)->Value; };
      t.fromText = [](void* v, std::string_view s) { static_cast<TNamedText<Tag>*>(v)->Value = std::string(s); };
      return t;
    }();
    return d;
  }
};

template <RemotableEnum E>
struct TypeOfT<E> {
  static const TypeDesc& get() {
    static const TypeDesc d = detail::MakeEnumDesc(
        EnumInfoOf(static_cast<E*>(nullptr)),
        [](const void* v) { return static_cast<int>(*static_cast<const E*>(v)); },
        [](void* v, int o) { *static_cast<E*>(v) = static_cast<E>(o); });
    return d;
  }
};

template <class C>
struct TypeOfT<std::unique_ptr<C>, std::enable_if_t<std::is_base_of_v<TRemotable, C>>> {
  static const TypeDesc& get() {
    static const TypeDesc d = [] {
      TypeDesc t{Kind::Class, ""};
      t.isNull = [](const void* v) { return !*static_cast<const std::unique_ptr<C>*>(v); };
      t.declaredClass = []() -> const ClassInfo& { return C::StaticClassInfo(); };
      t.object = [](const void* v) -> const TRemotable* { return static_cast<const std::unique_ptr<C>*>(v)->get(); };
      t.reset = [](void* v) { static_cast<std::unique_ptr<C>*>(v)->reset(); };
      t.newObject = [](void* v) -> TRemotable* {
        auto& p = *static_cast<std::unique_ptr<C>*>(v);
        p = std::make_unique<C>();
        return p.get();
      };
      return t;
    }();
    return d;
  }
};

namespace detail {
template <class V, class T>
TypeDesc ArrayDesc() {
  TypeDesc t{Kind::Array, ""};
  t.item = []() -> const TypeDesc& { return TypeOf<T>(); };
  t.size = [](const void* v) { return static_cast<const V*>(v)->size(); };
  t.at = [](const void* v, size_t i) -> const void* { return &(*static_cast<const V*>(v))[i]; };
  t.append = [](void* v) -> void* { return &static_cast<V*>(v)->emplace_back(); };
  t.clear = [](void* v) { static_cast<V*>(v)->clear(); };
  return t;
}
}  // namespace detail

template <class T>
struct TypeOfT<std::vector<T>, std::enable_if_t<!std::is_same_v<T, uint8_t>>> {
  static const TypeDesc& get() {
    static const TypeDesc d = detail::ArrayDesc<std::vector<T>, T>();
    return d;
  }
};

// An array type with a registration of its own where two array types share
// an item type (ArrayOfAnomalia and ArrayOfAnomalia2): a plain vector alias
// would make them one type.
template <class T, class Tag>
struct TNamedArray : std::vector<T> {
  using std::vector<T>::vector;
};

template <class T, class Tag>
struct TypeOfT<TNamedArray<T, Tag>> {
  static const TypeDesc& get() {
    static const TypeDesc d = detail::ArrayDesc<TNamedArray<T, Tag>, T>();
    return d;
  }
};

// ---- class descriptions ------------------------------------------------------

// Builds the ClassInfo of C from its member fields, in wire order:
//   ClassBuilder<fieldTO>("fieldTO")
//     .Prop("key", &fieldTO::Fkey, efOptional | efUnqualified, &fieldTO::Fkey_Specified)
//     .Build();
// An optional property must name its specified flag.
template <class C>
class ClassBuilder {
public:
  explicit ClassBuilder(std::string name) {
    info_.name = std::move(name);
    info_.create = [] { return std::unique_ptr<TRemotable>(new C()); };
  }
  template <class F>
  ClassBuilder& Prop(std::string name, F C::*field, uint8_t flags = efNone,
                     bool C::*specified = nullptr) {
    PropInfo p;
    p.name = std::move(name);
    p.type = &TypeOf<F>();
    p.flags = flags;
    p.field = [field](TRemotable& o) -> void* { return &(static_cast<C&>(o).*field); };
    if (specified)
      p.specified = [specified](TRemotable& o) -> bool* { return &(static_cast<C&>(o).*specified); };
    if ((flags & efOptional) && !specified)
      throw core::Exception("Optional property " + info_.name + "." + p.name + " has no specified flag");
    info_.props.push_back(std::move(p));
    return *this;
  }
  ClassInfo Build() { return std::move(info_); }

private:
  ClassInfo info_;
};

// The ClassInfo of an element class: the member class's properties under the
// element class's own name and factory.
template <class Element, class Member>
ClassInfo ElementClassInfo(std::string name) {
  ClassInfo info = Member::StaticClassInfo();
  info.name = std::move(name);
  info.parent = &Member::StaticClassInfo();
  info.create = [] { return std::unique_ptr<TRemotable>(new Element()); };
  return info;
}

}  // namespace nf::soap
