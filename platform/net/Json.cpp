// ParseJson: the library's parse with its error turned into the platform's.
#include "platform/net/Json.h"

namespace net {

Json ParseJson(const std::string& text) {
  // Depth first, outside strings, so that no deep value is ever built.
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth)
        throw EJsonError("Invalid JSON: nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  try {
    return Json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    throw EJsonError(std::string("Invalid JSON: ") + e.what());
  }
}

}  // namespace net
