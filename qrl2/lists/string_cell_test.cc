#include "qrl2/lists/string_cell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qrl2/lists/list.h"

namespace qrl2 {
namespace {

std::string Text(size_t length, char seed) {
  std::string text;
  for (size_t i = 0; i < length; ++i) text += static_cast<char>(seed + static_cast<char>(i % 23));
  return text;
}

// The boundaries: empty, the last inline length and the first in a cell,
// the lengths where the copy of a cell's text changes its pieces, and the
// last length with a one-byte header and the first with a 4-byte one.
TEST(Cell, EveryBoundaryLengthReadsBackAndIsLaidOutAsDocumented) {
  const struct {
    size_t Length;
    bool Inline;
  } cases[] = {{0, true},
               {1, true},
               {kCellInlineMax, true},
               {kCellInlineMax + 1, false},
               {7, false},
               {8, false},
               {9, false},
               {15, false},
               {16, false},
               {17, false},
               {32, false},
               {33, false},
               {254, false},
               {255, false},
               {256, false},
               {257, false},
               {70000, false}};
  TKListArena arena;
  for (const auto& c : cases) {
    const std::string value = Text(c.Length, 'a');
    uint32_t data = 0x01020300;  // Overwritten whole.
    StoreCell(data, value, arena);
    ASSERT_EQ(CellText(data, arena), value) << c.Length;
    const auto* word = reinterpret_cast<const unsigned char*>(&data);
    if (c.Length == 0) {
      EXPECT_EQ(data, 0u);
    } else if (c.Inline) {
      EXPECT_EQ(word[3], 0xFC | c.Length) << c.Length;
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(word), c.Length), value);
    } else {
      EXPECT_LT(util::DecodeFixed32LE(word), kCellInlineMark) << c.Length;
    }
    // Replacing keeps nothing of the old string, whichever kind each is.
    const std::string other = Text(c.Length == 0 ? 40 : c.Length - 1, 'A');
    StoreCell(data, other, arena);
    ASSERT_EQ(CellText(data, arena), other) << c.Length;
  }
}

TEST(Cell, CellsFollowEachOtherWithoutPadding) {
  TKListArena arena;
  uint32_t first = 0;
  uint32_t second = 0;
  uint32_t third = 0;
  StoreCell(first, "abcd", arena);
  StoreCell(second, "efghi", arena);
  StoreCell(third, "jklm", arena);
  EXPECT_EQ(second, first + 5);
  EXPECT_EQ(third, second + 6);
  EXPECT_EQ(CellText(second, arena), "efghi");
}

// Leaves `left` bytes free in the arena's first text chunk.
void LeaveInChunk(TKListArena& arena, size_t left) {
  size_t free = TKListArena::kByteChunk - (arena.NewBytes(1, 1) + 1);
  for (; free - left > TKListArena::kOwnPlace; free -= TKListArena::kOwnPlace) {
    arena.NewBytes(TKListArena::kOwnPlace, 1);
  }
  if (free > left) arena.NewBytes(free - left, 1);
}

// A list's strings added in one pass go through the arena's text room; they
// take the bytes that cells stored one at a time take, with the chunk's last
// bytes filled exactly, one byte short, and none left.
TEST(Cell, CellsAddedThroughTheTextRoomTakeWhatOneAtATimeTakes) {
  const std::vector<std::string> values = {"abcd", Text(300, 'x'), "ab", "efghi", "", "jklmn"};
  for (size_t left : std::vector<size_t>{0, 1, 4, 5, 6, 10, 11, 12, 310, 311, 5000}) {
    TKListArena inOnePass, oneAtATime;
    LeaveInChunk(inOnePass, left);
    LeaveInChunk(oneAtATime, left);
    TKList list(&inOnePass);
    list.AddStrings(static_cast<int32_t>(values.size()),
                    [&](int32_t i) { return std::string_view(values[static_cast<size_t>(i)]); });
    for (const std::string& value : values) {
      uint32_t data = 0;
      StoreCell(data, value, oneAtATime);
    }
    EXPECT_EQ(inOnePass.NewBytes(1, 1), oneAtATime.NewBytes(1, 1)) << left << " bytes left";
    for (size_t i = 0; i < values.size(); ++i) {
      EXPECT_EQ(list.ViewString(static_cast<int32_t>(i) + 1), values[i]) << left << " bytes left";
    }
  }
}

TEST(Cell, KeepsEveryByteValue) {
  TKListArena arena;
  for (const std::string& value :
       {std::string("\0", 1), std::string("a\0b\xFF\r\n", 6), std::string(300, '\xFF')}) {
    uint32_t data = 0;
    StoreCell(data, value, arena);
    EXPECT_EQ(CellText(data, arena), value);
  }
}

}  // namespace
}  // namespace qrl2
