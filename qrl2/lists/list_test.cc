#include "qrl2/lists/list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "qrl2/lists/held_bytes.h"
#include "qrl2/lists/record_list.h"
#include "qrl2/lists/string_list.h"

namespace qrl2 {
namespace {

using TStart = TKList::TStart;

// A list of `count` strings "1", "2", ... with its cursor moved to `cursor`.
void Fill(TKList& list, int count, int cursor) {
  // The first AddString puts the cursor on 1 and the later ones leave it there, so the Seek
  // decides where it ends; a `cursor` out of range would leave it on 1.
  for (int i = 1; i <= count; ++i) list.AddString(std::to_string(i));
  list.Seek(cursor);
}

TEST(TKList, NewListRefusesEveryPosition) {
  TKList list;
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(list.IsEmpty());
  for (int pos : {-1, 0, 1}) EXPECT_EQ(list.GetItem(pos), 0u) << pos;
  EXPECT_EQ(list.GetString(1), "");
  // An empty list holds no empty string either, so the answer is 0 and not position 1.
  EXPECT_EQ(list.IndexOfString(""), 0);
  EXPECT_EQ(list.CursorPos(), 0);
}

// SetString is tried at refused positions only: the words stored here are items, not string cells,
// and a refusal returns before touching one.
TEST(TKList, OutOfRangeAccessDoesNotMoveTheCursor) {
  TKList list;
  // The list never reads its items, so any references do.
  const TKItem items[3] = {7, 8, 9};
  for (TKItem item : items) list.Append(item);
  // Reading 2 and then 3 leaves the cursor on 3, the position each refusal below must preserve.
  EXPECT_EQ(list.GetItem(2), items[1]);
  EXPECT_EQ(list.GetItem(3), items[2]);
  for (int pos : {4, 0, -1}) {
    EXPECT_EQ(list.GetItem(pos), 0u) << pos;
    EXPECT_EQ(list.SetItem(pos, items[0]), 0u) << pos;
    EXPECT_FALSE(list.SetString(pos, "x")) << pos;
    EXPECT_EQ(list.CursorPos(), 3) << pos;
  }
  // The replaced item comes back, here 7, so that its owner does not lose track of it.
  EXPECT_EQ(list.SetItem(1, items[2]), items[0]);
  EXPECT_EQ(list.GetItem(1), items[2]);
}

TEST(TKList, AppendLeavesTheCursorOnTheFirstItem) {
  TKList list;
  list.AddString("a");
  EXPECT_EQ(list.CursorPos(), 1);
  list.AddString("b");
  list.AddString("c");
  EXPECT_EQ(list.CursorPos(), 1);
  list.CursorToLast();
  EXPECT_EQ(list.CursorPos(), 3);
}

// Clearing resets the list's own arena, so references start over; the string added afterwards
// shows that no old link or cursor survives.
TEST(TKList, ClearReturnsToTheAnchor) {
  TKList list;
  list.Clear();
  EXPECT_TRUE(list.IsEmpty());
  Fill(list, 5, 4);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.CursorPos(), 0);
  EXPECT_EQ(list.GetString(1), "");
  list.AddString("new");
  EXPECT_EQ(list.CursorPos(), 1);
  EXPECT_EQ(list.GetString(1), "new");
}

struct TWalkCase {
  int Cursor;
  int Target;
  TStart Start;
};

class TKListWalk : public ::testing::TestWithParam<TWalkCase> {};

// Ten items; the smallest distance wins, ties go to the cursor, then the anchor.
TEST_P(TKListWalk, StartsAtTheNearestKnownNode) {
  const TWalkCase& c = GetParam();
  TKList list;
  Fill(list, 10, c.Cursor);
  EXPECT_EQ(list.NearestStart(c.Target), c.Start);
  // A refused target must give an empty string and leave the cursor where Fill put it.
  bool inRange = c.Start != TStart::None;
  EXPECT_EQ(list.GetString(c.Target), inRange ? std::to_string(c.Target) : "");
  EXPECT_EQ(list.CursorPos(), inRange ? c.Target : c.Cursor);
}

// GoogleTest finds this by its name and parameter types, and prints the case readably when a test
// fails.
void PrintTo(const TWalkCase& c, std::ostream* os) {
  *os << "cursor " << c.Cursor << " to " << c.Target;
}

// From cursor 6, target 8 is 2 steps from both cursor and last, so the cursor wins. From cursor 8,
// target 4 is 3 from the anchor, 4 from the cursor and 6 from the last.
INSTANTIATE_TEST_SUITE_P(
    Cases, TKListWalk,
    ::testing::Values(TWalkCase{5, 1, TStart::Anchor}, TWalkCase{5, 3, TStart::Cursor},
                      TWalkCase{5, 8, TStart::Last}, TWalkCase{5, 5, TStart::Cursor},
                      TWalkCase{6, 8, TStart::Cursor}, TWalkCase{8, 4, TStart::Anchor},
                      TWalkCase{8, 10, TStart::Last}, TWalkCase{1, 10, TStart::Last},
                      TWalkCase{5, 11, TStart::None}, TWalkCase{5, 0, TStart::None}));

TEST(TKList, EveryWalkReachesTheRightItem) {
  TKList list;
  Fill(list, 9, 1);
  for (int from = 1; from <= 9; ++from) {
    for (int to = 1; to <= 9; ++to) {
      // GetString moves the cursor to `to`, so the start must be set again for each pair.
      list.Seek(from);
      ASSERT_EQ(list.GetString(to), std::to_string(to)) << from << " -> " << to;
    }
  }
}

TEST(TKList, APeekReachesEveryItemAndLeavesTheCursor) {
  TKList list;
  Fill(list, 9, 1);
  list.Seek(4);
  // Positions 0 and 10 lie just outside the nine items; 1 to 5 are reached from the first node and
  // 6 to 9 from the last.
  for (int pos = 0; pos <= 10; ++pos) {
    EXPECT_EQ(list.PeekString(pos), pos >= 1 && pos <= 9 ? std::to_string(pos) : "") << pos;
    EXPECT_EQ(list.CursorPos(), 4) << pos;
  }
  EXPECT_EQ(TKList().PeekString(1), "");
}

TEST(TKList, SetStringReplacesInRangeOnly) {
  TKList list;
  Fill(list, 3, 1);
  EXPECT_FALSE(list.SetString(4, "x"));
  EXPECT_EQ(list.Count(), 3);
  // Position 1 goes from a short text to a long one and back, while its neighbours must keep
  // theirs.
  EXPECT_TRUE(list.SetString(1, "a much longer first string"));
  EXPECT_TRUE(list.SetString(2, ""));
  EXPECT_TRUE(list.SetString(3, "3"));
  EXPECT_EQ(list.GetString(1), "a much longer first string");
  EXPECT_TRUE(list.SetString(1, "short"));
  EXPECT_EQ(list.GetString(1), "short");
  EXPECT_EQ(list.GetString(2), "");
  EXPECT_EQ(list.GetString(3), "3");
}

// In one chunk and across the end of one, onto an empty list and onto one
// that has a few; a failure part way leaves the list as it was.
class TOnePass : public ::testing::TestWithParam<std::tuple<int32_t, bool>> {
 protected:
  int32_t Prefix() const { return std::get<0>(GetParam()); }
  // Three nodes left in the chunk, or one node between the old and the new.
  void LeaveRoom() {
    if (std::get<1>(GetParam())) {
      // Reference 0 takes one slot of the first chunk. With a prefix of 4, 5461 - 1 - 4 - 3 = 5453
      // nodes are taken here, which leaves three: too few for a run of six, so the one-at-a-time
      // path is used. The prefix must already be in the list when this is called.
      Arena.NewNodeRun(TKListArena::kNodeChunk - 1 - static_cast<uint32_t>(Prefix()) - 3);
    } else {
      // The gap keeps the new run from directly following the prefix, so the link between them
      // must be written and cannot be assumed from adjacent references.
      Arena.NewNode();
    }
  }
  // As a fixture member it outlives the lists made in a test's body, whose destructors still use
  // it.
  TKListArena Arena;
};

INSTANTIATE_TEST_SUITE_P(Starts, TOnePass,
                         ::testing::Combine(::testing::Values(0, 4), ::testing::Bool()));

TEST_P(TOnePass, StringsAreLikeAppendsThenSetString) {
  TKList pass(&Arena);
  TKList steps;
  for (int32_t i = 0; i < Prefix(); ++i) {
    pass.AddString("before " + std::to_string(i));
    steps.AddString("before " + std::to_string(i));
  }
  LeaveRoom();
  // The values mix empty, short and 300-byte texts, so that cells of different lengths follow each
  // other in one pass.
  const std::string values[] = {"", "ab", "abcd", std::string(300, 'x'), "e", "f"};
  pass.AddStrings(6, [&](int32_t i) { return std::string_view(values[i]); });
  EXPECT_THROW(pass.AddStrings(6,
                               [&](int32_t i) -> std::string_view {
                                 if (i == 4) throw std::bad_alloc();
                                 // The declared return type matters: a deduced one would be a
                                 // std::string copy, and AddStrings could be left with a view of a
                                 // destroyed temporary.
                                 return values[i];
                               }),
               std::bad_alloc);
  const int32_t before = steps.Count();
  for (int32_t i = 0; i < 6; ++i) steps.AddString("");
  // Setting in order leaves the cursor on the last item, as AddStrings does. With a prefix of 4
  // these are positions 5 to 10.
  for (int32_t i = 0; i < 6; ++i) steps.SetString(before + 1 + i, values[i]);
  ASSERT_EQ(pass.Count(), steps.Count());
  // This comes before the reads below, as each of them moves the cursor.
  EXPECT_EQ(pass.CursorPos(), steps.CursorPos());
  // Backwards from the last node, then forwards from the anchor.
  for (int32_t pos = pass.Count(); pos >= 1; --pos) {
    EXPECT_EQ(pass.GetString(pos), steps.GetString(pos)) << pos;
  }
  // Both directions are walked because Prev and Next are written separately, and a wrong one would
  // show in one direction only.
  pass.GetString(1);
  for (int32_t pos = 1; pos <= pass.Count(); ++pos) {
    EXPECT_EQ(pass.ViewString(pos), steps.ViewString(pos)) << pos;
  }
}

// The cursor stays where Appends leave it: where it was, or on the first
// item of a list that had none.
TEST_P(TOnePass, ItemsAreLikeAppends) {
  TKList pass(&Arena);
  TKList steps;
  for (int32_t i = 0; i < Prefix(); ++i) {
    pass.Append(static_cast<TKItem>(100 + i));
    steps.Append(static_cast<TKItem>(100 + i));
  }
  if (Prefix() > 0) {
    // Position 2 is neither the first nor the last, so the cursor stays there only if AddItems
    // restores it after linking the new nodes.
    pass.GetItem(2);
    steps.GetItem(2);
  }
  LeaveRoom();
  pass.AddItems(6, [](int32_t i) { return static_cast<TKItem>(i + 1); });
  EXPECT_THROW(pass.AddItems(6,
                             [](int32_t i) -> TKItem {
                               if (i == 4) throw std::bad_alloc();
                               // Neither list holds a 7, so an item left over from the failed pass
                               // would stand out below.
                               return 7;
                             }),
               std::bad_alloc);
  for (int32_t i = 0; i < 6; ++i) steps.Append(static_cast<TKItem>(i + 1));
  ASSERT_EQ(pass.Count(), steps.Count());
  EXPECT_EQ(pass.CursorPos(), steps.CursorPos());
  for (int32_t pos = pass.Count(); pos >= 1; --pos) {
    EXPECT_EQ(pass.GetItem(pos), steps.GetItem(pos)) << pos;
  }
}

// A walk steps straight to the slot after a node when its link is one
// reference on. Lists in a shared arena whose nodes cross the first chunk's
// end at each place near it, alone or between another list's nodes, and
// end in a run added in one pass, are walked as their positions give them.
TEST(TKList, EveryStringWalkGivesWhatThePositionsGive) {
  // With `free` 0 the walked list starts in the second chunk, at reference 8192. With 3 and no
  // interleaving, its first three nodes are 5458 to 5460 and the fourth is 8192, so the walk must
  // cross by the link.
  for (uint32_t free = 0; free <= 3; ++free) {
    for (bool interleaved : {false, true}) {
      TKListArena arena;
      TKList other(&arena);
      // The first chunk's slots from reference 1 on, all but `free`.
      for (uint32_t i = 1; i < TKListArena::kNodeChunk - free; ++i) other.AddString("o");
      TKList walked(&arena);
      for (int i = 0; i < 8; ++i) {
        walked.AddString(std::to_string(i) + std::string(static_cast<size_t>(i), 'x'));
        // A node of the other list after each one puts the walked nodes at least two references
        // apart, so no step between them can use the adjacent slot.
        if (interleaved) other.AddString("between");
      }
      // The empty string in the middle checks that a walk ends at a link of 0, not at an empty
      // text.
      walked.AddStrings(3, [](int32_t i) { return std::string_view(i == 1 ? "" : "run"); });
      std::vector<std::string> seen;
      walked.ForEachString([&](std::string_view value) { seen.emplace_back(value); });
      const std::string what = std::to_string(free) + (interleaved ? " interleaved" : "");
      ASSERT_EQ(seen.size(), static_cast<size_t>(walked.Count())) << what;
      for (int32_t pos = 1; pos <= walked.Count(); ++pos) {
        // ForEachString has no positions of its own, so the i-th visit is matched with position i
        // + 1.
        EXPECT_EQ(seen[static_cast<size_t>(pos - 1)], walked.GetString(pos)) << what << " " << pos;
      }
    }
  }
  // This list's arena has no chunk yet, so the walk must return before it looks up a node.
  TKList empty;
  empty.ForEachString([](std::string_view) { ADD_FAILURE() << "an empty list has no strings"; });
}

// A record's values as a file keeps them, each a length in `lowFirst` order
// and its bytes: a kept value, then as many others as `skipped` says.
std::string HeldRecord(const std::vector<std::string>& kept, const std::vector<uint32_t>& skipped,
                       bool lowFirst) {
  std::string bytes;
  auto value = [&](const std::string& text) {
    const auto n = static_cast<uint32_t>(text.size());
    for (int b = 0; b < 4; ++b) {
      bytes += static_cast<char>((n >> (8 * (lowFirst ? b : 3 - b))) & 0xFF);
    }
    bytes += text;
  };
  for (size_t k = 0; k < kept.size(); ++k) {
    for (uint32_t i = 0; i < (skipped.empty() ? 0 : skipped[k]); ++i) value("skipped");
    value(kept[k]);
  }
  value("after the last kept value");
  return bytes;
}

// A list that reads its values in place gives what a list of copies gives,
// by every way of reading, in either order of lengths and with values of
// refused fields between them; its first change takes copies, and the
// cursor stays where it was.
TEST(TKList, HeldValuesReadAsCopiesAndAreCopiedBeforeAChange) {
  const std::vector<std::string> values = {
      "one", "", std::string("ze\0ro", 5), "4444", std::string(40, 'l'), "sixteen bytes!!!"};
  const std::vector<std::string> texts = {
      "one", "", "ze", "4444", std::string(40, 'l'), "sixteen bytes!!!"};
  const auto count = static_cast<int32_t>(values.size());
  for (const bool lowFirst : {true, false}) {
    for (const std::vector<uint32_t>& skipped :
         {std::vector<uint32_t>{}, std::vector<uint32_t>{2, 0, 1, 0, 3, 1}}) {
      const std::string what = std::string(lowFirst ? "low first" : "high first") +
                               (skipped.empty() ? "" : ", with skipped values");
      const std::string bytes = "pre" + HeldRecord(values, skipped, lowFirst);
      THeldBytes held(lowFirst, skipped);
      char* block = held.AddBlock(bytes.size());
      std::copy(bytes.begin(), bytes.end(), block);
      const uint32_t piece = held.AddPiece(block);
      TKListArena arena;
      arena.SetHeld(&held);
      TKStringList list(&arena);
      list.Refer(piece, held.FirstValue(block, 3), count);
      ASSERT_EQ(list.Count(), count) << what;
      std::vector<std::string> seen;
      list.ForEach([&](std::string_view value) { seen.emplace_back(value); });
      EXPECT_EQ(seen, texts) << what;
      for (int32_t i = count - 1; i >= 0; --i) {
        EXPECT_EQ(list.Peek(i), texts[static_cast<size_t>(i)]) << what << " peek " << i;
      }
      for (int32_t i : {0, 1, 3, 2, 5, 4, 4, 0}) {
        EXPECT_EQ(list.View(i), texts[static_cast<size_t>(i)]) << what << " view " << i;
      }
      for (int32_t i : {-1, count, 2147483647}) {
        EXPECT_EQ(list.View(i), "") << what << " " << i;
        list.Put(i, "refused");
      }
      EXPECT_EQ(list.IndexOf("4444"), 3) << what;
      list.Put(1, "changed");
      EXPECT_EQ(list.View(2), "ze") << what << " after the copy";
      list.Add("added");
      std::vector<std::string> after = texts;
      after[1] = "changed";
      after.push_back("added");
      seen.clear();
      list.ForEach([&](std::string_view value) { seen.emplace_back(value); });
      EXPECT_EQ(seen, after) << what;
      // The copies are the list's own: the bytes may go.
      std::fill(block, block + bytes.size(), 'x');
      EXPECT_EQ(list.Get(4), texts[4]) << what;
    }
  }
}

TEST(TKList, IndexOfStringIsExactAndFindsTheFirst) {
  TKList list;
  for (const char* s : {"", "Title", "Year", "Title", "title", "Year "}) list.AddString(s);
  EXPECT_EQ(list.IndexOfString("Title"), 2);
  EXPECT_EQ(list.CursorPos(), 2);
  EXPECT_EQ(list.IndexOfString("title"), 5);
  EXPECT_EQ(list.IndexOfString(""), 1);
  EXPECT_EQ(list.IndexOfString("TITLE"), 0);
  // The failed search visited all six strings through the cursor, which stays on the last.
  EXPECT_EQ(list.CursorPos(), 6);
}

TEST(TKStringList, IndexesCountFromZero) {
  TKStringList list;
  EXPECT_EQ(list.IndexOf("a"), -1);
  list.Add("a");
  list.Add("b");
  EXPECT_EQ(list.Get(1), "b");
  EXPECT_EQ(list.IndexOf("b"), 1);
  // The largest 32-bit value is included because adding 1 to it, to make a position, would
  // overflow.
  for (int index : {-1, 2, 2147483647}) {
    EXPECT_EQ(list.Get(index), "") << index;
    list.Put(index, "x");
  }
  list.Put(0, "z");
  EXPECT_EQ(list.Get(0), "z");
  // The refused Put calls must not have added anything.
  EXPECT_EQ(list.Count(), 2);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(TKStringList, SharedArenaOutlivesTheList) {
  TKListArena arena;
  TKStringList first(&arena), second(&arena);
  first.Add("one");
  second.Add("two");
  // Clearing one list must leave the shared arena alone, or the other list's text would go with
  // it.
  first.Clear();
  EXPECT_EQ(second.Get(0), "two");
}

TEST(TKBaseList, HoldsRecordsWithoutOwningThem) {
  TKListArena arena;
  // The records are lent the arena as well: New never runs a destructor, so an arena owned by a
  // record would not be deleted.
  const TKItem a = arena.New<TKStringList>(&arena);
  const TKItem b = arena.New<TKStringList>(&arena);
  TKBaseList list(arena);
  list.Add(a);
  list.Add(b);
  // The list stores references, and Get must turn one into the very object At finds.
  EXPECT_EQ(list.Get(1), arena.At<TKStringList>(b));
  for (int index : {-1, 2, 2147483647}) EXPECT_EQ(list.Get(index), nullptr) << index;
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  // The record is used after the list let go of it, which works because its memory belongs to the
  // arena until that is reset or destroyed.
  arena.At<TKStringList>(a)->Add("still here");
  EXPECT_EQ(arena.At<TKStringList>(a)->Get(0), "still here");
}

}  // namespace
}  // namespace qrl2
