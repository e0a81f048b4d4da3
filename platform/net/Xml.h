// XML from peers, read with pugixml through one safe parse.
//
// The parse refuses what could make a reply reach outside itself or exhaust
// the process: any document type declaration (so no DTD and no entity is ever
// declared, internal or external), documents nested deeper than a limit, and
// texts larger than a limit. Only the five predefined entities and character
// references are expanded.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <cstddef>
#include <string>

#include <pugixml.hpp>

#include "platform/core/Exceptions.h"

namespace net {

class EXmlError : public core::EConvertError {
public:
  using core::EConvertError::EConvertError;
  std::string ClassName() const override { return "EXmlError"; }
};

struct XmlLimits {
  size_t MaxDepth = 256;               // element nesting
  size_t MaxBytes = 64u * 1024 * 1024;
};

// Parses `text` into `doc` (its previous content is dropped). Raises EXmlError:
// "Invalid XML at offset N: <reason>", "XML document type declarations are not
// allowed", "XML nested deeper than N levels", "XML larger than N bytes"; `doc`
// is then left empty.
void ParseXmlSafe(pugi::xml_document& doc, const std::string& text, const XmlLimits& limits = {});

}  // namespace net
#pragma GCC visibility pop
