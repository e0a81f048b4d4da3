// ParseJson: the library's parse with its error turned into the platform's.
#include "platform/net/Json.h"

namespace net {

Json ParseJson(const std::string& text) {
  try {
    return Json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    throw EJsonError(std::string("Invalid JSON: ") + e.what());
  }
}

}  // namespace net
