// ParseXmlSafe: pugixml keeps document type nodes when asked to, so a DOCTYPE
// anywhere is found and refused after the parse; depth is measured without
// recursion so a hostile document can not exhaust the stack.
#include "platform/net/Xml.h"

#include <vector>

namespace net {

void ParseXmlSafe(pugi::xml_document& doc, const std::string& text, const XmlLimits& limits) {
  doc.reset();
  if (text.size() > limits.MaxBytes)
    throw EXmlError("XML larger than " + std::to_string(limits.MaxBytes) + " bytes");
  unsigned flags = pugi::parse_default | pugi::parse_doctype;
  pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size(), flags, pugi::encoding_utf8);
  if (!r) {
    doc.reset();
    throw EXmlError("Invalid XML at offset " + std::to_string(r.offset) + ": " + r.description());
  }
  std::vector<std::pair<pugi::xml_node, size_t>> stack{{doc, 0}};
  while (!stack.empty()) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    for (pugi::xml_node child : node.children()) {
      if (child.type() == pugi::node_doctype) {
        doc.reset();
        throw EXmlError("XML document type declarations are not allowed");
      }
      if (child.type() == pugi::node_element) {
        if (depth + 1 > limits.MaxDepth) {
          doc.reset();
          throw EXmlError("XML nested deeper than " + std::to_string(limits.MaxDepth) + " levels");
        }
        stack.emplace_back(child, depth + 1);
      }
    }
  }
}

}  // namespace net
