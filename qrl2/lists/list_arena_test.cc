#include "qrl2/lists/list_arena.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace qrl2 {
namespace {

TEST(TKListArena, NodesKeepTheirFieldsAcrossChunks) {
  TKListArena arena;
  const uint32_t count = 2 * TKListArena::kNodeChunk + 3;
  std::set<uint32_t> refs;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t ref = arena.NewNode();
    ASSERT_NE(ref, 0u);
    arena.Node(ref) = TKListNode{i, i + 1, i + 2};
    refs.insert(ref);
  }
  ASSERT_EQ(refs.size(), count);
  uint32_t i = 0;
  for (uint32_t ref : refs) {
    EXPECT_EQ(arena.Node(ref).Data, i);
    EXPECT_EQ(arena.Node(ref).Next, i + 2);
    ++i;
  }
}

// Pieces at the boundaries: the first, one that ends a chunk exactly, one that
// does not fit what is left, the largest kept in a chunk and the smallest
// given a place of its own, and ones that span many chunks' worth of references.
TEST(TKListArena, EveryByteOfEveryPieceStaysItsOwn) {
  TKListArena arena;
  const size_t own = TKListArena::kOwnPlace;
  const struct {
    size_t Size;
    size_t Align;
  } pieces[] = {{1, 1},
                {3, 2},
                {5, 8},
                {own, 1},
                {own, 2},
                {own, 8},
                {own + 1, 2},
                {1, 2},
                {own - 7, 1},
                {3 * own, 8},
                {TKListArena::kByteChunk, 1},
                {5 * TKListArena::kByteChunk + 9, 2},
                {2, 2}};
  std::vector<std::pair<uint32_t, size_t>> made;
  unsigned char fill = 1;
  for (const auto& p : pieces) {
    const uint32_t ref = arena.NewBytes(p.Size, p.Align);
    ASSERT_NE(ref, 0u);
    EXPECT_EQ(ref % p.Align, 0u) << p.Size;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(arena.Bytes(ref)) % p.Align, 0u) << p.Size;
    std::memset(arena.Bytes(ref), fill++, p.Size);
    made.emplace_back(ref, p.Size);
  }
  fill = 1;
  for (const auto& [ref, size] : made) {
    for (size_t i = 0; i < size; ++i) {
      // The same byte through the piece's start and through its own reference.
      ASSERT_EQ(arena.Bytes(ref)[i], fill) << size << " " << i;
      ASSERT_EQ(*arena.Bytes(ref + static_cast<uint32_t>(i)), fill) << size << " " << i;
    }
    ++fill;
  }
}

TEST(TKListArena, APlaceOfItsOwnLeavesTheChunkToLaterPieces) {
  TKListArena arena;
  const uint32_t before = arena.NewBytes(4, 1);
  arena.NewBytes(TKListArena::kByteChunk, 1);  // More than the chunk has left.
  EXPECT_EQ(arena.NewBytes(4, 1), before + 4);
}

TEST(TKListArena, AChunkIsFilledToItsLastByte) {
  TKListArena arena;
  const size_t own = TKListArena::kOwnPlace;
  const uint32_t first = arena.NewBytes(own, 1);
  for (int i = 0; i < 2; ++i) arena.NewBytes(own, 1);
  const uint32_t last = arena.NewBytes(TKListArena::kByteChunk - first - 3 * own, 1);
  EXPECT_EQ(last, first + 3 * own);
  EXPECT_EQ(arena.NewBytes(1, 1), TKListArena::kByteChunk);
}

TEST(TKListArena, ARunOfNodesStaysInOneChunk) {
  TKListArena arena;
  const uint32_t first = arena.NewNodeRun(TKListArena::kNodeChunk - 1);  // All but reference 0.
  ASSERT_EQ(first, 1u);
  const uint32_t next = arena.NewNodeRun(1);  // The chunk is full: the next one starts.
  EXPECT_EQ(next, TKListArena::kNodeSlots);
  EXPECT_EQ(arena.NewNodeRun(3), next + 1);
  EXPECT_EQ(arena.NewNodeRun(TKListArena::kNodeChunk - 3), 0u);  // One more than is left.
  EXPECT_EQ(arena.NewNode(), next + 4);
  EXPECT_EQ(&arena.Node(next + 3), &arena.Node(next) + 3);
}

TEST(TKListArena, ObjectsPadNoText) {
  TKListArena arena;
  const uint32_t text = arena.NewBytes(3, 1);
  const uint32_t a = arena.New<uint64_t>(uint64_t{1});
  EXPECT_EQ(arena.NewBytes(5, 1), text + 3);
  EXPECT_EQ(arena.New<uint64_t>(uint64_t{2}), a + 8);
  EXPECT_EQ(*arena.At<uint64_t>(a), 1u);
}

TEST(TKListArena, MoreTextThanReferencesReachIsRefused) {
  TKListArena arena;
  EXPECT_THROW(arena.NewBytes(TKListArena::kByteReferences, 1), std::bad_alloc);
  if constexpr (sizeof(size_t) > 4) {
    EXPECT_THROW(arena.NewBytes(size_t{1} << 32, 1), std::bad_alloc);
  }
  EXPECT_NE(arena.NewBytes(4, 1), 0u);  // Nothing changed.
}

TEST(TKListArena, ResetStartsOver) {
  TKListArena arena;
  const uint32_t node = arena.NewNode();
  const uint32_t bytes = arena.NewBytes(10, 2);
  arena.NewBytes(TKListArena::kByteChunk * 3, 8);
  arena.Reset();
  EXPECT_EQ(arena.NewNode(), node);
  EXPECT_EQ(arena.NewBytes(10, 2), bytes);
}

}  // namespace
}  // namespace qrl2
