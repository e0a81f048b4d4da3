// JSON for the module's REST peers: nlohmann/json under the platform's name,
// and a parse that raises the platform's error instead of the library's.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/core/Exceptions.h"

namespace net {

using Json = nlohmann::json;

class EJsonError : public core::EConvertError {
public:
  using core::EConvertError::EConvertError;
  std::string ClassName() const override { return "EJsonError"; }
};

// Arrays and objects nested deeper than this are refused: what is done with
// a parsed value (printing, comparing, freeing) recurses once per level.
inline constexpr int kMaxJsonDepth = 256;

// Raises EJsonError "Invalid JSON: <the library's message>" for a text that is
// not one complete JSON value, and "Invalid JSON: nested deeper than 256
// levels" past kMaxJsonDepth.
Json ParseJson(const std::string& text);

// The text with every byte that is not part of a well-formed UTF-8 character
// replaced by U+FFFD: what the JSON library can write and a log can store.
std::string ValidUtf8(std::string_view text);

}  // namespace net
#pragma GCC visibility pop
