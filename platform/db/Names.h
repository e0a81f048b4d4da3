// Name comparison for fields, parameters and databases: case-insensitive with
// exactly the result of core::SameText, without its allocations when both
// names are plain ASCII (the common case: column and bind names).
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/core/Text.h"

namespace db {

namespace names_detail {
inline uint64_t Load8(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}
inline uint32_t Load4(const char* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}
}  // namespace names_detail

// Whether any byte of `s` is outside ASCII, a word at a time (overlapping
// words for the tail; below 4 bytes the first, middle and last byte are all
// of them).
inline bool HasWideBytes(std::string_view s) {
  using names_detail::Load4;
  using names_detail::Load8;
  const char* p = s.data();
  const size_t n = s.size();
  uint64_t acc = 0;
  if (n >= 8) {
    for (size_t i = 0; i + 8 < n; i += 8) acc |= Load8(p + i);
    acc |= Load8(p + n - 8);
  } else if (n >= 4) {
    acc = Load4(p) | Load4(p + n - 4);
  } else if (n > 0) {
    acc = static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[n / 2]) |
          static_cast<unsigned char>(p[n - 1]);
  }
  return (acc & 0x8080808080808080ull) != 0;
}

// Whether the `n` bytes at `a` and `b` are the same, a word at a time
// (overlapping words for the tail, so short names take one or two loads;
// below 4 bytes the first, middle and last byte are all of them).
[[gnu::always_inline]] inline bool SameBytes(const char* a, const char* b, size_t n) {
  using names_detail::Load4;
  using names_detail::Load8;
  if (n >= 8) {
    for (size_t i = 0; i + 8 < n; i += 8)
      if (Load8(a + i) != Load8(b + i)) return false;
    return Load8(a + n - 8) == Load8(b + n - 8);
  }
  if (n >= 4) return Load4(a) == Load4(b) && Load4(a + n - 4) == Load4(b + n - 4);
  if (n == 0) return true;
  return a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1];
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
#pragma GCC visibility pop
