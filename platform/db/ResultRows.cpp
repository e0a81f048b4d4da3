// The spare blocks of result rows (see Backend.h).
#include <array>
#include <cstddef>
#include <vector>

#include "platform/db/Backend.h"

namespace db::spare_blocks {

namespace {

// At most this much is kept per thread: the blocks of one large result.
constexpr size_t kKeptBytes = 32 * 1024 * 1024;

constexpr size_t kKeptCells = kKeptBytes / sizeof(core::Variant);

// Set once the thread's spares are gone (at thread or program exit); a
// result destroyed after that frees its blocks as usual.
thread_local bool gone = false;

struct Spares {
  std::array<std::vector<core::Variant>, 24> blocks;  // the empty ones have no storage
  size_t cells = 0;  // the capacity of all of them
  ~Spares() { gone = true; }
};

Spares* Mine() {
  if (gone) return nullptr;
  thread_local Spares spares;
  return &spares;
}

}  // namespace

std::vector<core::Variant> Take(size_t cells) {
  std::vector<core::Variant> block;
  Spares* s = cells >= kLargeCells ? Mine() : nullptr;
  if (s && s->cells != 0) {
    // The smallest one that holds `cells`, and not twice as big: a larger
    // one is kept for the result that needs it.
    std::vector<core::Variant>* best = nullptr;
    for (auto& b : s->blocks) {
      const size_t room = b.capacity();
      if (room >= cells && room / 2 < cells && (!best || room < best->capacity())) best = &b;
    }
    if (best) {
      s->cells -= best->capacity();
      block = std::move(*best);
      *best = std::vector<core::Variant>();
      return block;
    }
  }
  block.reserve(cells);
  return block;
}

void Give(std::vector<core::Variant>& block) noexcept {
  const size_t room = block.capacity();
  if (room < kLargeCells) return;
  Spares* s = Mine();
  if (!s || s->cells + room > kKeptCells) return;
  for (auto& b : s->blocks) {
    if (b.capacity() != 0) continue;
    block.clear();
    b = std::move(block);
    block = std::vector<core::Variant>();
    s->cells += room;
    return;
  }
}

}  // namespace db::spare_blocks
