// The data side of the SOAP layer: the remotable base class, the exact
// decimal and date-time wrappers, and the run-time description of every value
// a message can carry (TypeDesc) and of every data-contract class (ClassInfo).
//
// Ownership: a data-contract object owns what its members hold. Object members
// are owning fields (std::unique_ptr, or TObjectPtr in generated classes),
// arrays of objects vectors of std::unique_ptr (or a TObjectArray), so a
// setter that receives a new object frees the one it replaces, an array is
// never shared between two holders, and freeing the root frees the tree once.
//
// A class describes its members once, in wire order: a generated class as a
// constant table (member name, type, flags, byte offsets), a class written by
// hand through ClassBuilder in its StaticClassInfo(). The serialiser and the
// reader need nothing else.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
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
  TXSDecimal(const TXSDecimal&) = default;
  TXSDecimal(TXSDecimal&&) = default;
  TXSDecimal& operator=(const TXSDecimal&) = default;
  TXSDecimal& operator=(TXSDecimal&&) = default;
  // Out of line, so that a class freeing its decimals calls it rather than
  // holding the text's freeing once for each.
  ~TXSDecimal();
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
  TXSDateTime(const TXSDateTime&) = default;
  TXSDateTime(TXSDateTime&&) = default;
  TXSDateTime& operator=(const TXSDateTime&) = default;
  TXSDateTime& operator=(TXSDateTime&&) = default;
  ~TXSDateTime();  // out of line, as the decimal's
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

// The wire values of an enumeration, in ordinal order.
struct EnumInfo {
  const char* name;                     // C++ name of the enumeration
  std::span<const std::string_view> values;  // wire names, ordinal order
};

// How to reach one value of one C++ type through a void pointer to it: plain
// data with plain function pointers, so that a description is a constant
// table. Only the functions of the value's kind are set.
struct TypeDesc {
  Kind kind = Kind::Text;
  const char* schemaName = "";  // built-in XML Schema name ("string", "int"...)
  // Text, numbers, Boolean, Bytes, Enum, Decimal, DateTime, Xml (through
  // toText and fromText below, which pass the description itself)
  std::string (*toTextOf)(const TypeDesc&, const void*) = nullptr;
  void (*fromTextOf)(const TypeDesc&, void*, std::string_view) = nullptr;
  // Decimal, DateTime, Class: the holder may be empty (no object).
  bool (*isNull)(const void*) = nullptr;
  void (*makeValue)(void*) = nullptr;  // gives an empty holder a fresh object
  void (*reset)(void*) = nullptr;      // frees the object, leaves the holder empty
  // Class
  const ClassInfo& (*declaredClass)() = nullptr;
  const TRemotable* (*object)(const void*) = nullptr;
  TRemotable* (*newObject)(void*) = nullptr;  // frees what the holder had
  // Enum
  const EnumInfo* enumInfo = nullptr;
  // Array
  const TypeDesc& (*item)() = nullptr;
  size_t (*size)(const void*) = nullptr;
  const void* (*at)(const void*, size_t) = nullptr;
  void* (*append)(void*) = nullptr;  // adds an empty item, returns it
  void (*clear)(void*) = nullptr;

  std::string toText(const void* v) const { return toTextOf(*this, v); }
  void fromText(void* v, std::string_view s) const { fromTextOf(*this, v, s); }
};

// The specified flag of an optional property: a bool at a byte offset of the
// object, or none.
struct SpecifiedFlag {
  int32_t offset = -1;
  explicit constexpr operator bool() const { return offset >= 0; }
  bool* operator()(TRemotable& o) const { return reinterpret_cast<bool*>(reinterpret_cast<char*>(&o) + offset); }
};

// One member of a class. Offsets count from the object's start, which is
// its TRemotable base (a data-contract class derives from it alone, so the
// base sits at offset 0).
struct PropInfo {
  const char* name;  // element name
  const TypeDesc* type;
  uint8_t flags = efNone;
  uint32_t offset = 0;
  SpecifiedFlag specified;  // none when not optional

  void* field(TRemotable& o) const { return reinterpret_cast<char*>(&o) + offset; }
  const void* Field(const TRemotable& o) const { return reinterpret_cast<const char*>(&o) + offset; }
  bool IsStored(const TRemotable& o) const { return !specified || *specified(const_cast<TRemotable&>(o)); }
};

struct ClassInfo {
  const char* name;                   // C++ class name
  const ClassInfo* parent = nullptr;  // the member class of an element class
  std::unique_ptr<TRemotable> (*create)() = nullptr;
  std::span<const PropInfo> props;    // wire order
  const PropInfo* Find(std::string_view prop) const;
  bool InheritsFrom(const ClassInfo& other) const;
};

class TRemotable {
public:
  virtual ~TRemotable() = default;
  virtual const ClassInfo& ClassType() const = 0;
};

// The field of a generated class's object member: owns one object, as a
// std::unique_ptr would, through its TRemotable base, so that its code is one
// for every class rather than a unique_ptr<C> per class. The member's getter
// and setter give and take the class's own type.
class TObjectPtr {
public:
  TObjectPtr() = default;
  TObjectPtr(const TObjectPtr&) = delete;
  TObjectPtr& operator=(const TObjectPtr&) = delete;
  // Moved, the object goes with it (so that a vector can hold fields).
  TObjectPtr(TObjectPtr&& other) noexcept : p_(other.release()) {}
  TObjectPtr& operator=(TObjectPtr&& other) noexcept {
    reset(other.release());
    return *this;
  }
  ~TObjectPtr() { delete p_; }
  TRemotable* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // Hands the object over to the caller; the field is left empty.
  TRemotable* release() {
    TRemotable* p = p_;
    p_ = nullptr;
    return p;
  }
  // Takes p over, then frees the object it held.
  void reset(TRemotable* p = nullptr) {
    TRemotable* old = p_;
    p_ = p;
    delete old;
  }

private:
  TRemotable* p_ = nullptr;
};

// The slots of a generated class's array of objects, each owning its object
// as a TObjectPtr: one vector type and one piece of code for every item
// class, where a vector<unique_ptr<C>> per class had its own. Emptying the
// array (clear, a new array moved in, freeing it) frees its objects from the
// first to the last, each slot cleared before its object is freed, then
// empties it; an empty slot is passed over.
class TObjectSlots {
public:
  TObjectSlots() = default;
  TObjectSlots(TObjectSlots&& other) noexcept;
  TObjectSlots& operator=(TObjectSlots&& other) noexcept;
  ~TObjectSlots();
  size_t size() const { return slots_.size(); }
  bool empty() const { return slots_.empty(); }
  void reserve(size_t n);
  void clear();
  const TObjectPtr& Slot(size_t i) const { return slots_[i]; }
  TObjectPtr& Slot(size_t i) { return slots_[i]; }
  TObjectPtr& AddSlot();        // an empty slot at the end
  void Add(TRemotable* object);  // takes object over, at the end

private:
  std::vector<TObjectPtr> slots_;
};

// One object of an array of C, read as the std::unique_ptr<C> of a vector
// would be: get(), ->, * and its test for no object.
template <class C>
class TObjectItem {
public:
  explicit TObjectItem(C* object) : object_(object) {}
  C* get() const { return object_; }
  C* operator->() const { return object_; }
  C& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }
  friend bool operator==(const TObjectItem& item, std::nullptr_t) { return item.object_ == nullptr; }

private:
  C* object_;
};

// A generated array of objects of class C (Tag tells apart two array types of
// one item class). What goes in is a std::unique_ptr<C>, taken over; what
// comes out is the object typed as C.
template <class C, class Tag>
class TObjectArray : public TObjectSlots {
public:
  using value_type = std::unique_ptr<C>;

  class const_iterator {
  public:
    using difference_type = std::ptrdiff_t;
    using value_type = TObjectItem<C>;
    const_iterator() = default;
    const_iterator(const TObjectArray* array, size_t i) : array_(array), i_(i) {}
    TObjectItem<C> operator*() const { return (*array_)[i_]; }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    const_iterator operator++(int) { return {array_, i_++}; }
    bool operator==(const const_iterator& other) const { return i_ == other.i_; }

  private:
    const TObjectArray* array_ = nullptr;
    size_t i_ = 0;
  };

  void push_back(std::unique_ptr<C> object) { Add(object.release()); }
  // As a vector<unique_ptr<C>>'s: from what makes a std::unique_ptr<C> (none:
  // an empty slot).
  template <class... A>
  void emplace_back(A&&... a) { push_back(std::unique_ptr<C>(std::forward<A>(a)...)); }
  TObjectItem<C> operator[](size_t i) const { return TObjectItem<C>(static_cast<C*>(Slot(i).get())); }
  TObjectItem<C> front() const { return (*this)[0]; }
  TObjectItem<C> back() const { return (*this)[size() - 1]; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }
};

// A class whose description is written by hand (ClassBuilder, in its
// StaticClassInfo()).
#define NF_REMOTABLE(Class)                                                    \
public:                                                                        \
  static const ::nf::soap::ClassInfo& StaticClassInfo();                       \
  const ::nf::soap::ClassInfo& ClassType() const override { return StaticClassInfo(); }

// A class whose description is a constant table (the generated classes):
// kClassInfo is defined beside the class's members table.
#define NF_REMOTABLE_DATA(Class)                                               \
public:                                                                        \
  static const ::nf::soap::ClassInfo kClassInfo;                               \
  static const ::nf::soap::ClassInfo& StaticClassInfo() { return kClassInfo; } \
  const ::nf::soap::ClassInfo& ClassType() const override { return kClassInfo; }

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

// Enumerations written by hand declare `const EnumInfo& EnumInfoOf(E*)`
// beside themselves; generated ones have a description of their own.
template <class E>
concept RemotableEnum = std::is_enum_v<E> && requires(E* p) {
  { EnumInfoOf(p) } -> std::same_as<const EnumInfo&>;
};

namespace detail {
extern const TypeDesc kText, kInt16, kInt32, kInt64, kByte, kBoolean, kDouble, kDecimal, kDateTime, kBytes,
    kVariant, kXml;
inline const TypeDesc& TextDesc() { return kText; }
inline const TypeDesc& Int16Desc() { return kInt16; }
inline const TypeDesc& Int32Desc() { return kInt32; }
inline const TypeDesc& Int64Desc() { return kInt64; }
inline const TypeDesc& ByteDesc() { return kByte; }
inline const TypeDesc& BooleanDesc() { return kBoolean; }
inline const TypeDesc& DoubleDesc() { return kDouble; }
inline const TypeDesc& DecimalDesc() { return kDecimal; }
inline const TypeDesc& DateTimeDesc() { return kDateTime; }
inline const TypeDesc& BytesDesc() { return kBytes; }
inline const TypeDesc& VariantDesc() { return kVariant; }
inline const TypeDesc& XmlDesc() { return kXml; }

// An enumeration's value is its ordinal, held as an int (every enumeration
// that travels has int as its underlying type).
std::string EnumToText(const TypeDesc& t, const void* v);
void EnumFromText(const TypeDesc& t, void* v, std::string_view text);

// The functions of an object member: a std::unique_ptr<C>.
template <class C>
struct Holder {
  using P = std::unique_ptr<C>;
  static bool IsNull(const void* v) { return !*static_cast<const P*>(v); }
  static const TRemotable* Object(const void* v) { return static_cast<const P*>(v)->get(); }
  static void Reset(void* v) { static_cast<P*>(v)->reset(); }
  static TRemotable* New(void* v) {
    C* c = new C;
    static_cast<P*>(v)->reset(c);
    return c;
  }
};

// Plain new rather than make_unique: one std::unique_ptr<TRemotable> for every
// class, not a unique_ptr<C> and its conversion per class.
template <class C>
std::unique_ptr<TRemotable> Create() { return std::unique_ptr<TRemotable>(new C); }

// The functions of an object member of a generated class: a TObjectPtr.
bool ObjectFieldIsNull(const void* v);
const TRemotable* ObjectFieldObject(const void* v);
void ObjectFieldReset(void* v);

template <class C>
struct ObjectField {
  static TRemotable* New(void* v) {
    auto& p = *static_cast<TObjectPtr*>(v);
    p.reset(C::StaticClassInfo().create().release());
    return p.get();
  }
};

template <class C>
inline constexpr TypeDesc kObjectFieldOf{
    .kind = Kind::Class,
    .isNull = &ObjectFieldIsNull,
    .reset = &ObjectFieldReset,
    .declaredClass = &C::StaticClassInfo,
    .object = &ObjectFieldObject,
    .newObject = &ObjectField<C>::New,
};

// The functions of a generated array of objects A (a TObjectArray): its items
// are TObjectPtr slots, described by Item, the object field of the item class.
template <class A>
struct ObjectArrayOps {
  static size_t Size(const void* v) { return static_cast<const A*>(v)->size(); }
  static const void* At(const void* v, size_t i) { return &static_cast<const A*>(v)->Slot(i); }
  static void* Append(void* v) { return &static_cast<A*>(v)->AddSlot(); }
  static void Clear(void* v) { static_cast<A*>(v)->clear(); }
};

template <const TypeDesc& D>
const TypeDesc& DescOf() { return D; }

template <class A, const TypeDesc& Item>
inline constexpr TypeDesc kObjectArrayOf{
    .kind = Kind::Array,
    .item = &DescOf<Item>,
    .size = &ObjectArrayOps<A>::Size,
    .at = &ObjectArrayOps<A>::At,
    .append = &ObjectArrayOps<A>::Append,
    .clear = &ObjectArrayOps<A>::Clear,
};

template <class C>
inline constexpr TypeDesc kHolderOf{
    .kind = Kind::Class,
    .isNull = &Holder<C>::IsNull,
    .reset = &Holder<C>::Reset,
    .declaredClass = &C::StaticClassInfo,
    .object = &Holder<C>::Object,
    .newObject = &Holder<C>::New,
};

// The functions of an array: a vector (or a type derived from one) V.
template <class V>
struct ArrayOps {
  static size_t Size(const void* v) { return static_cast<const V*>(v)->size(); }
  static const void* At(const void* v, size_t i) { return &(*static_cast<const V*>(v))[i]; }
  static void* Append(void* v) { return &static_cast<V*>(v)->emplace_back(); }
  static void Clear(void* v) { static_cast<V*>(v)->clear(); }
};

template <class V, class T>
inline constexpr TypeDesc kArrayOf{
    .kind = Kind::Array,
    .item = &TypeOf<T>,
    .size = &ArrayOps<V>::Size,
    .at = &ArrayOps<V>::At,
    .append = &ArrayOps<V>::Append,
    .clear = &ArrayOps<V>::Clear,
};

// A byte stream under a name of its own (a TNamedArray of uint8_t, such as
// StreamBody): its bytes travel whole as one base64Binary value, not as items.
std::string BytesToText(const TypeDesc&, const void* v);
void BytesFromText(const TypeDesc&, void* v, std::string_view text);
inline constexpr TypeDesc kNamedBytes{
    .kind = Kind::Bytes, .schemaName = "base64Binary", .toTextOf = &BytesToText, .fromTextOf = &BytesFromText};

template <class Tag>
struct NamedText {
  static std::string To(const TypeDesc&, const void* v) { return static_cast<const TNamedText<Tag>*>(v)->Value; }
  static void From(const TypeDesc&, void* v, std::string_view s) {
    static_cast<TNamedText<Tag>*>(v)->Value = std::string(s);
  }
};
}  // namespace detail

template <> struct TypeOfT<std::string> { static const TypeDesc& get() { return detail::kText; } };
template <> struct TypeOfT<int16_t> { static const TypeDesc& get() { return detail::kInt16; } };
template <> struct TypeOfT<int32_t> { static const TypeDesc& get() { return detail::kInt32; } };
template <> struct TypeOfT<int64_t> { static const TypeDesc& get() { return detail::kInt64; } };
template <> struct TypeOfT<uint8_t> { static const TypeDesc& get() { return detail::kByte; } };
template <> struct TypeOfT<bool> { static const TypeDesc& get() { return detail::kBoolean; } };
template <> struct TypeOfT<double> { static const TypeDesc& get() { return detail::kDouble; } };
template <> struct TypeOfT<std::unique_ptr<TXSDecimal>> { static const TypeDesc& get() { return detail::kDecimal; } };
template <> struct TypeOfT<std::unique_ptr<TXSDateTime>> { static const TypeDesc& get() { return detail::kDateTime; } };
template <> struct TypeOfT<TByteDynArray> { static const TypeDesc& get() { return detail::kBytes; } };
template <> struct TypeOfT<core::Variant> { static const TypeDesc& get() { return detail::kVariant; } };
template <> struct TypeOfT<TXMLData> { static const TypeDesc& get() { return detail::kXml; } };

template <class Tag>
struct TypeOfT<TNamedText<Tag>> {
  static constexpr TypeDesc d{.kind = Kind::Text,
                              .schemaName = "string",
                              .toTextOf = &detail::NamedText<Tag>::To,
                              .fromTextOf = &detail::NamedText<Tag>::From};
  static const TypeDesc& get() { return d; }
};

template <RemotableEnum E>
struct TypeOfT<E> {
  static_assert(sizeof(E) == sizeof(int), "an enumeration travels as an int");
  static const TypeDesc& get() {
    static const TypeDesc d{.kind = Kind::Enum,
                            .toTextOf = &detail::EnumToText,
                            .fromTextOf = &detail::EnumFromText,
                            .enumInfo = &EnumInfoOf(static_cast<E*>(nullptr))};
    return d;
  }
};

template <class C>
struct TypeOfT<std::unique_ptr<C>, std::enable_if_t<std::is_base_of_v<TRemotable, C>>> {
  static const TypeDesc& get() { return detail::kHolderOf<C>; }
};

template <class T>
struct TypeOfT<std::vector<T>, std::enable_if_t<!std::is_same_v<T, uint8_t>>> {
  static const TypeDesc& get() { return detail::kArrayOf<std::vector<T>, T>; }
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
  static const TypeDesc& get() { return detail::kArrayOf<TNamedArray<T, Tag>, T>; }
};

// ---- class descriptions written by hand ----------------------------------------

namespace detail {
// Keeps the member tables that ClassBuilder made for as long as the process.
std::span<const PropInfo> KeepProps(std::vector<PropInfo> props);
}  // namespace detail

// Builds the ClassInfo of C from its member fields, in wire order:
//   ClassBuilder<fieldTO>("fieldTO")
//     .Prop("key", &fieldTO::Fkey, efOptional | efUnqualified, &fieldTO::Fkey_Specified)
//     .Build();
// An optional property must name its specified flag. The offsets are read
// from one object of the class.
template <class C>
class ClassBuilder {
public:
  explicit ClassBuilder(const char* name) { info_.name = name; info_.create = &detail::Create<C>; }
  template <class F>
  ClassBuilder& Prop(const char* name, F C::*field, uint8_t flags = efNone, bool C::*specified = nullptr) {
    if ((flags & efOptional) && !specified)
      throw core::Exception(std::string("Optional property ") + info_.name + "." + name + " has no specified flag");
    PropInfo p{name, &TypeOf<F>(), flags, Offset(&(probe_.*field)), {}};
    if (specified) p.specified.offset = static_cast<int32_t>(Offset(&(probe_.*specified)));
    props_.push_back(p);
    return *this;
  }
  ClassInfo Build() {
    info_.props = detail::KeepProps(std::move(props_));
    return info_;
  }

private:
  uint32_t Offset(const void* member) const {
    const TRemotable* base = &probe_;
    return static_cast<uint32_t>(static_cast<const char*>(member) - reinterpret_cast<const char*>(base));
  }
  C probe_;
  ClassInfo info_{};
  std::vector<PropInfo> props_;
};

// The ClassInfo of an element class: the member class's properties under the
// element class's own name and factory.
template <class Element, class Member>
ClassInfo ElementClassInfo(const char* name) {
  ClassInfo info = Member::StaticClassInfo();
  info.name = name;
  info.parent = &Member::StaticClassInfo();
  info.create = &detail::Create<Element>;
  return info;
}

}  // namespace nf::soap
