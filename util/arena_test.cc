#include "util/arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace util {
namespace {

// Fills pieces of many sizes, well past the largest block size, and checks
// that none overlaps another or breaks its alignment.
void FillAndCheck(TArena& arena) {
  std::vector<std::pair<unsigned char*, size_t>> pieces;
  size_t total = 0;
  for (size_t i = 0; total < (size_t{48} << 20); ++i) {
    const size_t size = i % 97 == 0 ? 70000 : 1 + i % 200;
    const size_t align = size_t{1} << (i % 4);
    auto* piece = static_cast<unsigned char*>(arena.Allocate(size, align));
    ASSERT_EQ(reinterpret_cast<uintptr_t>(piece) % align, 0u);
    std::memset(piece, static_cast<int>(i & 0xFF), size);
    pieces.emplace_back(piece, size);
    total += size;
  }
  for (size_t i = 0; i < pieces.size(); ++i) {
    const auto [piece, size] = pieces[i];
    ASSERT_EQ(piece[0], i & 0xFF) << i;
    ASSERT_EQ(piece[size - 1], i & 0xFF) << i;
  }
}

TEST(TArena, HandsOutSeparateAlignedPiecesAcrossManyBlocks) {
  TArena arena;
  FillAndCheck(arena);
  // After a reset the arena grows again from nothing.
  arena.Reset();
  FillAndCheck(arena);
}

}  // namespace
}  // namespace util
