// Name comparison for fields, parameters and databases: case-insensitive with
// exactly the result of core::SameText, without its allocations when both
// names are plain ASCII (the common case: column and bind names).
#pragma once
#include <cstring>
#include <string_view>

#include "platform/core/Text.h"

namespace db {

inline bool SameName(std::string_view a, std::string_view b) {
  const size_t n = a.size();
  // Names are mostly written as declared: the same bytes settle it at once.
  if (n == b.size() && (n == 0 || std::memcmp(a.data(), b.data(), n) == 0)) return true;
  bool ascii = true;
  // Decide on the ASCII pass; anything wider goes the full folding way.
  if (n == b.size()) {
    for (size_t i = 0; i < n; ++i) {
      unsigned char x = static_cast<unsigned char>(a[i]);
      unsigned char y = static_cast<unsigned char>(b[i]);
      if ((x | y) >= 0x80) { ascii = false; break; }
      if (x == y) continue;
      if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
      if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
      if (x != y) return false;
    }
    if (ascii) return true;
  } else {
    for (char c : a) if (static_cast<unsigned char>(c) >= 0x80) { ascii = false; break; }
    if (ascii)
      for (char c : b) if (static_cast<unsigned char>(c) >= 0x80) { ascii = false; break; }
    if (ascii) return false;
  }
  return core::SameText(a, b);
}

}  // namespace db
