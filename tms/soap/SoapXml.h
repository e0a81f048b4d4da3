// The XML side of the SOAP layer, on pugixml: the writer that turns values
// and data-contract objects into elements by their descriptions and the type
// registry, and the namespace-aware reader that fills them back.
//
// Writing: an optional property is written only when its specified flag is
// set; an empty object, decimal or date-time holder is written as xsi:nil when
// the element is nillable, as an empty element when the property is required
// (always written), and left out otherwise. Encoded (RPC) messages
// carry xsi:type on every value and leave child elements unqualified.
// Reading: the reader builds the class that the property, array or result
// declares, sets the specified flag of exactly the properties present, and
// ignores elements it has no property for. An empty decimal or date-time
// element reads as no value, as a required one that held nothing is written.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include <pugixml.hpp>

#include "tms/soap/TypeRegistry.h"

namespace nf::soap {

extern const char kSoapEnvNs[];     // SOAP 1.1 envelope
extern const char kSoapEncNs[];     // SOAP 1.1 encoding
extern const char kXsiNs[];
extern const char kXsdNs[];
extern const char kWcfServiceNs[];  // the WCF default service namespace
extern const char kWcfArraysNs[];   // WCF serialization arrays
extern const char kWcfMessageNs[];
// The WCF data-contract namespace of a contract namespace name.
std::string DataContractNs(std::string_view name);

struct ReaderLimits {
  size_t maxDepth = 128;             // element nesting
  size_t maxBytes = 64 * 1024 * 1024;
  // Values read per element of the message: encoded references (href="#id")
  // may share an element, but not multiply the message past this.
  size_t maxExpansion = 16;
};

// Parses a message. Refuses (ESOAPDomConvertError) a document that is not
// well-formed, carries a DOCTYPE, is larger than maxBytes or nests deeper
// than maxDepth. latin1 reads the bytes as ISO-8859-1 instead of by the
// document's own declaration.
void LoadSoapDocument(pugi::xml_document& doc, std::string_view text, const ReaderLimits& limits = {},
                      bool latin1 = false);

// Serialises doc; for ISO-8859-1 every character above U+00FF becomes a
// character reference, so nothing is lost.
std::string SaveSoapDocument(const pugi::xml_document& doc, const std::string& encoding);

std::string LocalName(pugi::xml_node node);
std::string NamespaceOf(pugi::xml_node node);  // "" when unqualified
std::string ResolvePrefix(pugi::xml_node node, std::string_view prefix);
// The text content of an element (character data and CDATA sections).
std::string TextOf(pugi::xml_node node);
bool IsNil(pugi::xml_node node);

class SoapXmlWriter {
public:
  explicit SoapXmlWriter(const TRemotableTypeRegistry& types, bool encoded = false)
      : types_(types), encoded_(encoded) {}

  // Appends the element(s) of one value under parent. ns "" = unqualified.
  // itemName names array items ("" = the item type's XML name).
  void WriteValue(pugi::xml_node parent, const TypeDesc& type, const void* value, const std::string& name,
                  const std::string& ns, uint8_t flags, const std::string& itemName = "");
  // obj may be nullptr (nil or left out, by flags).
  void WriteObject(pugi::xml_node parent, const TRemotable* obj, const std::string& name, const std::string& ns,
                   uint8_t flags);

  // A nil element, when flags say nillable; else nothing.
  void WriteNil(pugi::xml_node parent, const std::string& name, const std::string& ns, uint8_t flags);

  // An element named name in namespace ns, declaring a prefix when none is in scope.
  static pugi::xml_node AddElement(pugi::xml_node parent, const std::string& name, const std::string& ns);
  // The prefix bound to ns at node, declared on node when none is in scope.
  static std::string PrefixFor(pugi::xml_node node, const std::string& ns);

private:
  std::string ItemName(const TypeDesc& item) const;
  std::string XsiTypeOf(pugi::xml_node node, const TypeDesc& type) const;

  const TRemotableTypeRegistry& types_;
  bool encoded_;
};

class SoapXmlReader {
public:
  // maxDepth bounds the nesting of values, references followed included;
  // maxExpansion the values read per element of the document, and the text
  // produced per byte of the document's text, once a reference is followed
  // (ESOAPDomConvertError past any of them).
  explicit SoapXmlReader(const TRemotableTypeRegistry& types, size_t maxDepth = ReaderLimits().maxDepth,
                         size_t maxExpansion = ReaderLimits().maxExpansion)
      : types_(types), maxDepth_(maxDepth), maxExpansion_(maxExpansion) {}
  // Fills value from node; errors name the element.
  void ReadValue(const TypeDesc& type, void* value, pugi::xml_node node);
  void ReadObject(TRemotable& obj, pugi::xml_node node);

private:
  pugi::xml_node Deref(pugi::xml_node node);  // follows an encoded href="#id"
  const TRemotableTypeRegistry& types_;
  size_t maxDepth_;
  size_t maxExpansion_;
  size_t depth_ = 0;
  size_t reads_ = 0;             // values read so far
  size_t maxReads_ = SIZE_MAX;   // set when the first reference is followed
  size_t bytes_ = 0;             // text produced so far
  size_t maxBytes_ = SIZE_MAX;   // set with maxReads_
  void Produced(size_t bytes);   // counts text against maxBytes_
  std::unordered_map<std::string, pugi::xml_node> ids_;  // id -> element, built on first use
};

// Writes obj as a standalone document whose root is name in ns.
std::string ObjectToXml(const TRemotable& obj, const std::string& name, const std::string& ns,
                        const TRemotableTypeRegistry& types = RemClassRegistry());
// Reads a standalone document's root into obj.
void ObjectFromXml(std::string_view xml, TRemotable& obj, const TRemotableTypeRegistry& types = RemClassRegistry(),
                   const ReaderLimits& limits = {});

}  // namespace nf::soap
