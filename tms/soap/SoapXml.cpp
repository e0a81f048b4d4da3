// XML writer and reader of the SOAP layer.
#include "tms/soap/SoapXml.h"

#include <cstring>
#include <set>
#include <sstream>

namespace nf::soap {

// Namespace names are compared as exact strings, here in AttributeNS and PrefixFor. One changed
// character would make the reader miss xsi:nil and xsi:type, and the writer would declare a
// different namespace.
const char kSoapEnvNs[] = "http://schemas.xmlsoap.org/soap/envelope/";
const char kSoapEncNs[] = "http://schemas.xmlsoap.org/soap/encoding/";
const char kXsiNs[] = "http://www.w3.org/2001/XMLSchema-instance";
const char kXsdNs[] = "http://www.w3.org/2001/XMLSchema";
const char kWcfServiceNs[] = "http://tempuri.org/";
const char kWcfArraysNs[] = "http://schemas.microsoft.com/2003/10/Serialization/Arrays";
const char kWcfMessageNs[] = "http://schemas.microsoft.com/Message";

std::string DataContractNs(std::string_view name) {
  return "http://schemas.datacontract.org/2004/07/" + std::string(name);
}

// ---- parsing ---------------------------------------------------------------------

void LoadSoapDocument(pugi::xml_document& doc, std::string_view text, const ReaderLimits& limits, bool latin1) {
  // The size is checked before parsing, so an oversized message never costs the memory of a tree.
  // A message of exactly maxBytes is still accepted.
  if (text.size() > limits.maxBytes)
    throw ESOAPDomConvertError("SOAP message larger than " + std::to_string(limits.maxBytes) + " bytes refused");
  // parse_doctype keeps the DOCTYPE as a node so that it can be refused;
  // pugixml never expands entities other than the predefined ones.
  auto result = doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_doctype,
                                latin1 ? pugi::encoding_latin1 : pugi::encoding_auto);
  if (!result)
    throw ESOAPDomConvertError(std::string("Invalid XML in SOAP message: ") + result.description() + " at offset " +
                               std::to_string(result.offset));
  // pugixml accepts a DOCTYPE only at document level and reports a nested one as a parse error, so
  // looking at the top-level nodes is enough.
  for (auto n = doc.first_child(); n; n = n.next_sibling())
    if (n.type() == pugi::node_doctype) {
      // Emptying doc before the throw keeps a caller that catches the error from going on with the
      // refused tree.
      doc.reset();
      throw ESOAPDomConvertError("SOAP message with a DOCTYPE refused");
    }
  // Iterative walk: the depth check must not itself recurse.
  size_t depth = 0;
  // depth is the number of elements above n, so the root element is checked as level 1. With
  // maxDepth 2, the c of a/b/c has depth 2 and is refused because 2 + 1 > 2. Text and comments
  // take part in the walk but are not checked.
  pugi::xml_node n = doc.first_child();
  while (n) {
    if (n.type() == pugi::node_element && depth + 1 > limits.maxDepth) {
      doc.reset();
      throw ESOAPDomConvertError("SOAP message nested deeper than " + std::to_string(limits.maxDepth) +
                                 " levels refused");
    }
    if (n.first_child()) {
      n = n.first_child();
      ++depth;
      continue;
    }
    // A node without children or a following sibling climbs until an ancestor has a sibling to go
    // on with. From a top-level node the climb reaches the document node at depth 0. The break
    // then keeps the unsigned depth from wrapping below zero, and the walk ends because the
    // document node has no sibling.
    while (n && !n.next_sibling()) {
      n = n.parent();
      if (depth == 0) break;
      --depth;
    }
    if (n) n = n.next_sibling();
  }
}

std::string SaveSoapDocument(const pugi::xml_document& doc, const std::string& encoding) {
  std::ostringstream out;
  // pugixml leaves out its own declaration because the one naming the requested encoding is put in
  // front by hand.
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  std::string utf8 = out.str();
  std::string decl = "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>";
  std::string e;
  // The encoding name is lowered only for the comparison, so "ISO-8859-1" matches in any case
  // while the declaration keeps the caller's spelling.
  for (char c : encoding) e += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (e != "iso-8859-1" && e != "latin1") return decl + utf8;
  std::string latin;
  // Each UTF-8 sequence is decoded to its code point: the lead byte gives the length, and each
  // following byte adds six bits. C3 A9 becomes (3 << 6) | 0x29 = 0xE9 and goes out as the single
  // byte E9. E2 82 AC becomes 0x20AC, above 0xFF, and goes out as the reference &#8364;.
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    uint32_t cp;
    size_t len;
    if (c < 0x80) { cp = c; len = 1; }
    else if ((c >> 5) == 6) { cp = c & 0x1F; len = 2; }
    else if ((c >> 4) == 14) { cp = c & 0x0F; len = 3; }
    else { cp = c & 0x07; len = 4; }
    // The bound on i + k keeps a sequence cut off at the end of the text from being read past it.
    for (size_t k = 1; k < len && i + k < utf8.size(); ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
    i += len;
    if (cp <= 0xFF) latin += static_cast<char>(cp);
    else latin += "&#" + std::to_string(cp) + ";";
  }
  return decl + latin;
}

// ---- names --------------------------------------------------------------------------

std::string LocalName(pugi::xml_node node) {
  std::string_view n = node.name();
  size_t c = n.find(':');
  return std::string(c == std::string_view::npos ? n : n.substr(c + 1));
}

// The search starts at node itself and goes outward, so the nearest declaration wins, and an inner
// xmlns="" ends it with no namespace. An undeclared prefix also gives "", so callers cannot tell
// it from an unqualified name.
std::string ResolvePrefix(pugi::xml_node node, std::string_view prefix) {
  if (prefix == "xml") return "http://www.w3.org/XML/1998/namespace";
  std::string attr = prefix.empty() ? "xmlns" : "xmlns:" + std::string(prefix);
  for (auto n = node; n; n = n.parent())
    if (auto a = n.attribute(attr.c_str())) return a.value();
  return "";
}

// A name without a colon is looked up with the empty prefix, so an unprefixed element takes the
// default namespace in scope.
std::string NamespaceOf(pugi::xml_node node) {
  std::string_view n = node.name();
  size_t c = n.find(':');
  return ResolvePrefix(node, c == std::string_view::npos ? std::string_view() : n.substr(0, c));
}

// Only direct children count: the text of nested elements is left out, and pieces split by a
// comment or a CDATA section are joined in order.
std::string TextOf(pugi::xml_node node) {
  std::string s;
  for (auto c = node.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) s += c.value();
  return s;
}

namespace {
// The attribute of node whose name resolves to {ns}local.
pugi::xml_attribute AttributeNS(pugi::xml_node node, const char* ns, std::string_view local) {
  // An attribute without a prefix belongs to no namespace, even where a default one is declared,
  // so it is skipped. The prefix is resolved from node itself because the declaration may stand on
  // the same element as the attribute.
  for (auto a = node.first_attribute(); a; a = a.next_attribute()) {
    std::string_view n = a.name();
    size_t c = n.find(':');
    if (c == std::string_view::npos || n.substr(c + 1) != local) continue;
    if (ResolvePrefix(node, n.substr(0, c)) == ns) return a;
  }
  return {};
}
}  // namespace

namespace {
// An element with neither child elements nor text other than blanks.
bool IsBlank(pugi::xml_node node) {
  for (auto c = node.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) return false;
  return TextOf(node).find_first_not_of(" \t\r\n") == std::string::npos;
}
}  // namespace

// The attribute is found by namespace, so the sender may use any prefix for it. Its value must be
// exactly "true" or "1"; anything else, or no attribute, means not nil.
bool IsNil(pugi::xml_node node) {
  auto a = AttributeNS(node, kXsiNs, "nil");
  return a && (std::string_view(a.value()) == "true" || std::string_view(a.value()) == "1");
}

// ---- writer ---------------------------------------------------------------------------

std::string SoapXmlWriter::PrefixFor(pugi::xml_node node, const std::string& ns) {
  // used collects the prefixes already met on the way outward. If node binds ns1 to A and its
  // parent binds ns1 to B, a request for B must not return ns1, since at node that prefix means A;
  // a new prefix is declared instead. A default xmlns is not considered, so names qualified
  // through here always carry a prefix.
  std::set<std::string> used;
  for (auto n = node; n; n = n.parent())
    for (auto a = n.first_attribute(); a; a = a.next_attribute()) {
      std::string_view name = a.name();
      if (name.substr(0, 6) != "xmlns:") continue;
      std::string prefix(name.substr(6));
      if (used.count(prefix)) continue;  // shadowed by a nearer declaration
      if (a.value() == ns) return prefix;
      used.insert(prefix);
    }
  std::string prefix;
  // The new prefix avoids all those in scope, so it cannot hide an outer binding that names below
  // node rely on. With ns1 and ns2 taken it is ns3.
  for (int i = 1;; ++i) {
    prefix = "ns" + std::to_string(i);
    if (!used.count(prefix)) break;
  }
  // The declaration is visible to node and its descendants only. Siblings declare the namespace
  // again unless a common ancestor already has it.
  node.append_attribute(("xmlns:" + prefix).c_str()) = ns.c_str();
  return prefix;
}

pugi::xml_node SoapXmlWriter::AddElement(pugi::xml_node parent, const std::string& name, const std::string& ns) {
  pugi::xml_node el = parent.append_child(name.c_str());
  // The element is appended first and renamed afterwards, because PrefixFor must see the
  // declarations of its ancestors and may have to add one to the element itself.
  if (!ns.empty()) el.set_name((PrefixFor(el, ns) + ":" + name).c_str());
  return el;
}

// The registered XML name comes first; without a registration the name falls back to what the
// description holds. Classes are looked up by their declared ClassInfo, other kinds by the
// description itself.
std::string SoapXmlWriter::ItemName(const TypeDesc& item) const {
  switch (item.kind) {
    case Kind::Class:
      if (auto* e = types_.FindClass(item.declaredClass())) return e->XmlName();
      return item.declaredClass().name;
    case Kind::Enum:
      if (auto* e = types_.FindType(item)) return e->XmlName();
      return item.enumInfo->name;
    case Kind::Array:
      if (auto* e = types_.FindType(item)) return e->XmlName();
      return "item";
    default:
      if (auto* e = types_.FindType(item)) return e->XmlName();
      return item.schemaName;
  }
}

// Building the name can add a namespace declaration to node, so node must be the element that
// carries the attribute, or one above it. A type found in neither lookup is taken as a schema type
// under its schemaName.
std::string SoapXmlWriter::XsiTypeOf(pugi::xml_node node, const TypeDesc& type) const {
  if (auto* e = types_.FindType(type)) return PrefixFor(node, e->ns) + ":" + e->XmlName();
  if (type.kind == Kind::Class) {
    const auto* e = types_.FindClass(type.declaredClass());
    if (e) return PrefixFor(node, e->ns) + ":" + e->XmlName();
  }
  return PrefixFor(node, kXsdNs) + ":" + type.schemaName;
}

void SoapXmlWriter::WriteNil(pugi::xml_node parent, const std::string& name, const std::string& ns, uint8_t flags) {
  if (!(flags & efNillable)) return;
  auto el = AddElement(parent, name, ns);
  const std::string xsi = PrefixFor(el, kXsiNs);
  el.append_attribute((xsi + ":nil").c_str()) = "true";
}

void SoapXmlWriter::WriteValue(pugi::xml_node parent, const TypeDesc& type, const void* value,
                               const std::string& name, const std::string& ns, uint8_t flags,
                               const std::string& itemName) {
  switch (type.kind) {
    case Kind::Array: {
      const TypeDesc& item = type.item();
      const size_t n = type.size(value);
      // Items inherit only the qualification of the array. They are made nillable so that an empty
      // holder still produces an element: of three objects with the second missing, three elements
      // go out and the positions hold. Dropping efUnbounded gives an array nested in an array its
      // own wrapper.
      const uint8_t itemFlags = static_cast<uint8_t>((flags & efUnqualified) | efNillable);
      // An unbounded array has no wrapper: its items are repeated directly under parent, and an
      // empty one leaves no trace in the message.
      if (flags & efUnbounded) {
        const std::string& each = itemName.empty() ? name : itemName;
        for (size_t i = 0; i < n; ++i) WriteValue(parent, item, type.at(value, i), each, ns, itemFlags);
        return;
      }
      auto wrapper = AddElement(parent, name, ns);
      std::string itemNs = ns;
      // In document style the items of a registered array type belong to that type's namespace,
      // while the wrapper stays in the namespace of the member that holds it.
      if (auto* e = types_.FindType(type); e && !encoded_ && !(flags & efUnqualified)) itemNs = e->ns;
      if (encoded_) {
        // The prefixes are declared on the wrapper, so the items find them in scope and do not
        // declare them again. Three values of schema type int give an arrayType ending in int[3].
        itemNs.clear();
        const std::string xsi = PrefixFor(wrapper, kXsiNs);
        const std::string enc = PrefixFor(wrapper, kSoapEncNs);
        const std::string itemType = XsiTypeOf(wrapper, item);
        wrapper.append_attribute((xsi + ":type").c_str()) = (enc + ":Array").c_str();
        wrapper.append_attribute((enc + ":arrayType").c_str()) = (itemType + "[" + std::to_string(n) + "]").c_str();
      }
      const std::string each = encoded_ ? "item" : (itemName.empty() ? ItemName(item) : itemName);
      for (size_t i = 0; i < n; ++i) WriteValue(wrapper, item, type.at(value, i), each, itemNs, itemFlags);
      return;
    }
    case Kind::Class:
      WriteObject(parent, type.object(value), name, ns, flags);
      return;
    case Kind::Variant: {
      const auto& v = *static_cast<const core::Variant*>(value);
      auto el = AddElement(parent, name, ns);
      // An empty variant is written as nil whatever the flags say, unlike the other empty holders,
      // which go through WriteNil.
      if (v.IsNullOrEmpty()) {
        const std::string xsi = PrefixFor(el, kXsiNs);
        el.append_attribute((xsi + ":nil").c_str()) = "true";
        return;
      }
      std::string schema, text;
      // The xsi:type is written in document style too, because the reader has nothing else to
      // choose the variant's type by. Small integers are widened to int and come back as 32-bit
      // values. An unsigned 32-bit value goes out as long, since 4000000000 does not fit an int.
      switch (v.VarType()) {
        case core::varBoolean: schema = "boolean"; text = v.AsBoolean() ? "true" : "false"; break;
        case core::varSmallint: case core::varInteger: case core::varShortInt: case core::varByte:
        case core::varWord:
          schema = "int"; text = std::to_string(v.AsInt64()); break;
        case core::varInt64: case core::varLongWord:
          schema = "long"; text = std::to_string(v.AsInt64()); break;
        case core::varSingle: case core::varDouble: case core::varCurrency:
          schema = "double"; text = DoubleToXS(v.AsFloat()); break;
        case core::varDate:
          schema = "dateTime"; text = TXSDateTime::FromDateTime(v.AsDateTime()).NativeToXS(); break;
        case core::varBytes: {
          const std::string& raw = v.RawText();
          schema = "base64Binary";
          text = EncodeBase64(reinterpret_cast<const uint8_t*>(raw.data()), raw.size());
          break;
        }
        default: schema = "string"; text = v.AsString(); break;
      }
      const std::string xsi = PrefixFor(el, kXsiNs);
      const std::string xsd = PrefixFor(el, kXsdNs);
      el.append_attribute((xsi + ":type").c_str()) = (xsd + ":" + schema).c_str();
      el.text().set(text.c_str());
      return;
    }
    case Kind::Xml: {
      const std::string& xml = static_cast<const TXMLData*>(value)->XML;
      pugi::xml_document frag;
      // The text may be a fragment with several top-level nodes or plain character data; empty
      // text gives an empty element. It is parsed and checked before AddElement, so a refusal
      // leaves no half-written element under parent.
      if (!xml.empty()) {
        auto res = frag.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_fragment |
                                                                 pugi::parse_doctype);
        if (!res) throw ESOAPDomConvertError("The XML of " + name + " is not well-formed: " + res.description());
        for (auto c = frag.first_child(); c; c = c.next_sibling())
          if (c.type() == pugi::node_doctype) throw ESOAPDomConvertError("The XML of " + name + " has a DOCTYPE");
      }
      auto el = AddElement(parent, name, ns);
      for (auto c = frag.first_child(); c; c = c.next_sibling()) el.append_copy(c);
      return;
    }
    case Kind::Decimal:
    case Kind::DateTime:
      if (type.isNull(value)) return WriteNil(parent, name, ns, flags);
      [[fallthrough]];
    default: {
      auto el = AddElement(parent, name, ns);
      if (encoded_) {
        const std::string xsi = PrefixFor(el, kXsiNs);
        const std::string t = XsiTypeOf(el, type);
        el.append_attribute((xsi + ":type").c_str()) = t.c_str();
      }
      const std::string text = type.toText(value);
      if (!text.empty()) el.text().set(text.c_str());
    }
  }
}

void SoapXmlWriter::WriteObject(pugi::xml_node parent, const TRemotable* obj, const std::string& name,
                                const std::string& ns, uint8_t flags) {
  if (!obj) return WriteNil(parent, name, ns, flags);
  // The members and the registration come from the class the object itself reports, not from the
  // type declared by the property that holds it. An unregistered class is refused before anything
  // is added to parent.
  const ClassInfo& cls = obj->ClassType();
  const XSTypeEntry* entry = types_.FindClass(cls);
  if (!entry) throw ESOAPDomConvertError("Class " + std::string(cls.name) + " is not registered");
  auto el = AddElement(parent, name, ns);
  if (encoded_) {
    const std::string xsi = PrefixFor(el, kXsiNs);
    const std::string t = PrefixFor(el, entry->ns) + ":" + entry->XmlName();
    el.append_attribute((xsi + ":type").c_str()) = t.c_str();
  }
  for (const auto& p : cls.props) {
    if (!p.IsStored(*obj)) continue;
    // The element itself lies in the ns passed in, but its members lie in the namespace their
    // class is registered under. The two differ when a class from one namespace is a member of a
    // class from another.
    const std::string pns = (encoded_ || (p.flags & efUnqualified)) ? std::string() : entry->ns;
    // A required member is always written: holding no object and not
    // nillable, it goes out as an empty element.
    if (!(p.flags & (efOptional | efNillable)) && p.type->isNull && p.type->isNull(p.Field(*obj))) {
      AddElement(el, p.name, pns);
      continue;
    }
    WriteValue(el, *p.type, p.Field(*obj), p.name, pns, p.flags, types_.ArrayItemName(cls, p.name));
  }
}

// ---- reader --------------------------------------------------------------------------------

pugi::xml_node SoapXmlReader::Deref(pugi::xml_node node) {
  // Only a local reference is followed, and only one step: an href without a leading #, or a bare
  // "#", leaves the node as it is.
  std::string_view href = node.attribute("href").value();
  if (href.size() < 2 || href[0] != '#') return node;
  // SIZE_MAX marks that no reference has been met, so a message without any pays for no index and
  // has no budget. For 100 elements, 1000 bytes of text and the default limits, the budgets are
  // (100 + 128) * 16 = 3648 values and (1000 + 4096) * 16 = 81536 bytes. Index and counters last
  // as long as the reader, so one reader must serve one document.
  if (maxReads_ == SIZE_MAX) {
    // One walk indexes the ids and sizes the budget of values to read.
    size_t elements = 0, text = 0;
    for (auto n = node.root().first_child(); n;) {
      if (n.type() == pugi::node_element) {
        ++elements;
        if (auto id = n.attribute("id")) ids_.emplace(id.value(), n);  // the first of an id wins
      } else if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
        text += std::strlen(n.value());
      }
      if (n.first_child()) {
        n = n.first_child();
        continue;
      }
      while (n && !n.next_sibling()) n = n.parent();
      if (n) n = n.next_sibling();
    }
    // A chain of references as deep as the depth limit always fits.
    maxReads_ = (elements + maxDepth_) * maxExpansion_;
    // Values, not only their count: a few references to one long text would
    // otherwise multiply the message as much. The floor lets short messages
    // share their small values.
    maxBytes_ = (text + 4096) * maxExpansion_;
  }
  auto target = ids_.find(std::string(href.substr(1)));
  if (target == ids_.end()) throw ESOAPDomConvertError("Reference " + std::string(href) + " has no target");
  return target->second;
}

// The total only grows, and it includes text read before the first reference set the limit.
// Reaching the limit exactly is still accepted.
void SoapXmlReader::Produced(size_t bytes) {
  bytes_ += bytes;
  if (bytes_ > maxBytes_)
    throw ESOAPDomConvertError("SOAP message whose references expand past " + std::to_string(maxExpansion_) +
                               " times its text refused");
}

void SoapXmlReader::ReadValue(const TypeDesc& type, void* value, pugi::xml_node node) {
  // References can loop back to an ancestor; the depth bound ends that too.
  struct Level {
    // The destructor gives the level back on each return and on a throw, so sibling values start
    // from the same depth.
    size_t& d;
    explicit Level(size_t& depth) : d(depth) { ++d; }
    ~Level() { --d; }
  } level(depth_);
  if (depth_ > maxDepth_)
    throw ESOAPDomConvertError("SOAP message nested deeper than " + std::to_string(maxDepth_) + " levels refused");
  // The reference is resolved before nil, type and text are looked at, since those belong to the
  // target. It also comes before the count below, so that the first reference is already held to
  // the budget it sets.
  node = Deref(node);
  if (++reads_ > maxReads_)
    throw ESOAPDomConvertError("SOAP message whose references expand past " + std::to_string(maxExpansion_) +
                               " values per element refused");
  const bool nil = IsNil(node);
  switch (type.kind) {
    case Kind::Class:
      if (nil) { type.reset(value); return; }
      ReadObject(*type.newObject(value), node);
      return;
    case Kind::Array: {
      // Clearing comes before the nil test, so a nil array ends up empty instead of keeping
      // earlier items.
      type.clear(value);
      if (nil) return;
      const TypeDesc& item = type.item();
      // Each child element is an item whatever its name, so the item names chosen by the writer do
      // not matter here.
      for (auto c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) ReadValue(item, type.append(value), c);
      return;
    }
    case Kind::Variant: {
      auto& v = *static_cast<core::Variant*>(value);
      if (nil) { v = core::Variant::Null(); return; }
      std::string xsiType = AttributeNS(node, kXsiNs, "type").value();
      // Only the part after the colon decides: "xsd:int" is read as int, whatever the prefix is
      // bound to. A missing or unknown type falls through to the string branch.
      std::string t = xsiType.substr(xsiType.find(':') == std::string::npos ? 0 : xsiType.find(':') + 1);
      const std::string text = TextOf(node);
      Produced(text.size());
      try {
        // These types all fit 32 bits. unsignedInt is handled with long below because its upper
        // half, up to 4294967295, does not.
        if (t == "int" || t == "short" || t == "byte" || t == "unsignedByte" || t == "unsignedShort") {
          int32_t i = 0;
          detail::Int32Desc().fromText(&i, text);
          v = core::Variant(i);
        } else if (t == "long" || t == "unsignedInt" || t == "integer") {
          int64_t i = 0;
          detail::Int64Desc().fromText(&i, text);
          v = core::Variant(i);
        } else if (t == "double" || t == "float" || t == "decimal") {
          v = core::Variant(XSToDouble(text));
        } else if (t == "boolean") {
          bool b = false;
          detail::BooleanDesc().fromText(&b, text);
          v = core::Variant(b);
        } else if (t == "dateTime") {
          v = core::Variant::FromDate(TXSDateTime(text).AsDateTime());
        } else if (t == "base64Binary") {
          auto bytes = DecodeBase64(text);
          v = core::Variant::FromBytes(std::string(bytes.begin(), bytes.end()));
        } else {
          v = core::Variant(text);
        }
      } catch (const ESOAPDomConvertError& e) {
        // The conversions see only the text, so the element name is added here for the message.
        throw ESOAPDomConvertError(e.Message() + " (element " + LocalName(node) + ")");
      }
      return;
    }
    case Kind::Xml: {
      std::ostringstream out;
      // Only the content is taken, markup included, without the tag of node itself, matching the
      // writer, which puts the fragment inside the named element.
      for (auto c = node.first_child(); c; c = c.next_sibling()) c.print(out, "", pugi::format_raw);
      Produced(out.str().size());
      static_cast<TXMLData*>(value)->XML = out.str();
      return;
    }
    case Kind::Decimal:
    case Kind::DateTime:
      // Nil, or the empty element of a required member that held nothing.
      if (nil || IsBlank(node)) {
        type.reset(value);
        return;
      }
      [[fallthrough]];
    default:
      if (nil) return;  // a nil simple value keeps its empty value
      const std::string text = TextOf(node);
      // The text is counted before it is converted, so a long text shared by many references is
      // charged again for each use.
      Produced(text.size());
      try {
        type.fromText(value, text);
      } catch (const ESOAPDomConvertError& e) {
        throw ESOAPDomConvertError(e.Message() + " (element " + LocalName(node) + ")");
      }
  }
}

// Members are matched by local name alone, in any order and without a look at their namespace.
// Those missing from the message keep the value obj had. A reference on node itself is not
// followed here; ReadValue has done that for nested objects.
void SoapXmlReader::ReadObject(TRemotable& obj, pugi::xml_node node) {
  const ClassInfo& cls = obj.ClassType();
  std::set<const PropInfo*> seen;
  for (auto c = node.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    const PropInfo* p = cls.Find(LocalName(c));
    if (!p) continue;
    void* field = p->field(obj);
    // Each element of an unbounded array is one item, and the items need not be adjacent. The
    // field is cleared at the first one only: three such elements replace the old content with
    // three items, while clearing each time would leave just the last.
    if (p->type->kind == Kind::Array && (p->flags & efUnbounded)) {
      if (!seen.count(p)) p->type->clear(field);
      ReadValue(p->type->item(), p->type->append(field), c);
    } else {
      ReadValue(*p->type, field, c);
    }
    seen.insert(p);
    // The flag is set for a nil element as well, so a member sent as nil can be told from one that
    // was not sent.
    if (p->specified) *p->specified(obj) = true;
  }
}

// ---- standalone documents ----------------------------------------------------------------------

std::string ObjectToXml(const TRemotable& obj, const std::string& name, const std::string& ns,
                        const TRemotableTypeRegistry& types) {
  pugi::xml_document doc;
  // The document node serves as the parent, so the object becomes the root and the namespace
  // declarations land on it or below. An unregistered class raises ESOAPDomConvertError.
  SoapXmlWriter(types).WriteObject(doc, &obj, name, ns, efNone);
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

void ObjectFromXml(std::string_view xml, TRemotable& obj, const TRemotableTypeRegistry& types,
                   const ReaderLimits& limits) {
  pugi::xml_document doc;
  LoadSoapDocument(doc, xml, limits);
  // The root is read whatever its name. A new reader for each call starts with an empty id index
  // and zero counters.
  SoapXmlReader(types, limits.maxDepth, limits.maxExpansion).ReadObject(obj, doc.document_element());
}

}  // namespace nf::soap
