// Name comparison for fields, parameters and databases: case-insensitive with
// exactly the result of core::SameText, without its allocations when both
// names are plain ASCII (the common case: column and bind names).
#pragma once
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/core/Text.h"

namespace db {

// Whether any byte of `s` is outside ASCII, a word at a time.
inline bool HasWideBytes(std::string_view s) {
  uint64_t acc = 0;
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    acc |= w;
  }
  for (; i < s.size(); ++i) acc |= static_cast<unsigned char>(s[i]);
  return (acc & 0x8080808080808080ull) != 0;
}

// Whether the `n` bytes at `a` and `b` are the same, a word at a time
// (overlapping words for the tail, so short names take one or two loads).
[[gnu::always_inline]] inline bool SameBytes(const char* a, const char* b, size_t n) {
  auto load8 = [](const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  };
  auto load4 = [](const char* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
  };
  if (n >= 8) {
    for (size_t i = 0; i + 8 < n; i += 8)
      if (load8(a + i) != load8(b + i)) return false;
    return load8(a + n - 8) == load8(b + n - 8);
  }
  if (n >= 4) return load4(a) == load4(b) && load4(a + n - 4) == load4(b + n - 4);
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// SameName for names that are not the same bytes.
[[gnu::noinline]] inline bool SameNameFolded(std::string_view a, std::string_view b) {
  const size_t n = a.size();
  if (n != b.size()) {
    // ASCII names of different lengths never match; wider ones may fold.
    if (!HasWideBytes(a) && !HasWideBytes(b)) return false;
    return core::SameText(a, b);
  }
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if ((x | y) >= 0x80) return core::SameText(a, b);  // decided by the full folding
    if (x == y) continue;
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

inline bool SameName(std::string_view a, std::string_view b) {
  // The usual call names a column or a parameter as it was written.
  if (a.size() == b.size() && SameBytes(a.data(), b.data(), a.size())) return true;
  return SameNameFolded(a, b);
}

}  // namespace db
