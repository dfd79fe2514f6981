/*
 * Checks the record walk against small byte strings built by hand. Each record is kPrefix followed
 * by fields, a four-byte length and then that many bytes, so every expected offset can be added up
 * from the pieces. The first three tests cover TRecordLayout: where a walk stops and why, which
 * value holds an offset, and the least size of a record. The last reads values out through
 * AddValuesOf and checks how far it moves its pointer.
 */
#include "qrl2/load/record_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qrl2 {
namespace {

// A length low byte first, or high byte first.
std::string Length(uint32_t n, bool lowFirst = true) {
  std::string bytes(4, '\0');
  for (size_t i = 0; i < 4; ++i) {
    // The byte of weight 256^i goes to index i, or to 3 - i: 3 becomes 03 00 00 00, or 00 00 00 03
    // high byte first.
    bytes[lowFirst ? i : 3 - i] = static_cast<char>((n >> (8 * i)) & 0xFF);
  }
  return bytes;
}

// None of the four bytes is zero, as a string made from a bare literal ends at the first zero.
const std::string kPrefix = "\x11\x22\x33\x44";

struct TWalkCase {
  const char* What;
  std::string Bytes;
  // Where the walk starts. Where still counts from the start of Bytes: the second record of 11
  // bytes starts at 11 and ends at 22.
  size_t At;
  size_t Fields;
  bool LowFirst;
  // The limit is inclusive: with 100, a length of 100 passes and is only Cut, its value missing,
  // while 101 is BadLength.
  uint64_t Longest;
  TRecordShape Shape;
  // For Whole, the offset after the record. For Cut, the offset the bytes would have to reach for
  // the piece that is missing: 4 for the prefix, 8 for the first length, 11 for a value of three.
  // For BadLength, where that length itself begins.
  uint64_t Where;
};

TEST(TRecordLayout, ClassifiesEveryBoundary) {
  const std::string one = kPrefix + Length(3) + "abc";
  const TWalkCase cases[] = {
      {"no fields", kPrefix, 0, 0, true, kLongestString, TRecordShape::Whole, 4},
      {"no bytes", "", 0, 0, true, kLongestString, TRecordShape::Cut, 4},
      {"a prefix cut short", kPrefix.substr(0, 3), 0, 1, true, kLongestString, TRecordShape::Cut,
       4},
      {"no length after the prefix", kPrefix, 0, 1, true, kLongestString, TRecordShape::Cut, 8},
      {"a length cut short", kPrefix + "\x03\x00", 0, 1, true, kLongestString, TRecordShape::Cut,
       8},
      {"a value cut short", one.substr(0, 10), 0, 1, true, kLongestString, TRecordShape::Cut, 11},
      {"a value that ends the bytes", one, 0, 1, true, kLongestString, TRecordShape::Whole, 11},
      {"an empty value", kPrefix + Length(0), 0, 1, true, kLongestString, TRecordShape::Whole, 8},
      {"the second of two records", one + one, 11, 1, true, kLongestString, TRecordShape::Whole,
       22},
      {"the second field's length cut", one + "\x01", 0, 2, true, kLongestString, TRecordShape::Cut,
       15},
      {"high byte first", kPrefix + Length(3, false) + "abc", 0, 1, false, kLongestString,
       TRecordShape::Whole, 11},
      {"a negative length", kPrefix + Length(0x80000000u), 0, 1, true, kLongestString,
       TRecordShape::BadLength, 4},
      {"the longest length there can be", kPrefix + Length(0x7FFFFFFFu), 0, 1, true, kLongestString,
       TRecordShape::Cut, 8 + uint64_t{0x7FFFFFFF}},
      {"a length at the limit", kPrefix + Length(100), 0, 1, true, 100, TRecordShape::Cut, 108},
      {"a length beyond the limit", kPrefix + Length(101), 0, 1, true, 100, TRecordShape::BadLength,
       4},
      {"a bad length after a whole value", one + Length(0xFFFFFFFFu), 0, 2, true, kLongestString,
       TRecordShape::BadLength, 11},
      {"a limit above the longest", kPrefix + Length(0x80000000u), 0, 1, true, uint64_t{1} << 40,
       TRecordShape::BadLength, 4},
  };
  for (const TWalkCase& c : cases) {
    const TRecordLayout layout(c.Fields, c.LowFirst, c.Longest);
    const TWalked walked = layout.Walk(c.Bytes.data(), c.Bytes.size(), c.At);
    EXPECT_EQ(walked.Shape, c.Shape) << c.What;
    EXPECT_EQ(walked.At, c.Where) << c.What;
  }
}

TEST(TRecordLayout, FindsTheValueThatHoldsAnOffset) {
  // Values "ab", "" and "xyz": texts at [8, 10), none, and [18, 21).
  const auto record = [](bool lowFirst) {
    return kPrefix + Length(2, lowFirst) + "ab" + Length(0, lowFirst) + Length(3, lowFirst) + "xyz";
  };
  struct TCase {
    const char* What;
    std::string Bytes;
    size_t Fields;
    bool LowFirst;
    size_t Offset;
    // The offset after the value, or 0 for none; no value can end before 8, so 0 is free to mean
    // that.
    size_t End;
  };
  // Cut to 20 bytes, the third value claims [18, 21) and is refused even for offset 19, which
  // exists, yet offset 9 still finds the first value.
  const TCase cases[] = {
      {"no fields", kPrefix, 0, true, 2, 0},
      {"in the prefix", record(true), 3, true, 2, 0},
      {"in a length", record(true), 3, true, 5, 0},
      {"a value's first byte", record(true), 3, true, 8, 10},
      {"a value's last byte", record(true), 3, true, 9, 10},
      {"an empty value's place", record(true), 3, true, 10, 0},
      {"a value that ends the bytes", record(true), 3, true, 20, 21},
      {"the end of the bytes", record(true), 3, true, 21, 0},
      {"high byte first", record(false), 3, false, 18, 21},
      {"a length beyond the bytes", record(true).substr(0, 20), 3, true, 19, 0},
      {"before a length beyond the bytes", record(true).substr(0, 20), 3, true, 9, 10},
      {"past an impossible length", kPrefix + Length(0x80000000u) + "abcd", 1, true, 9, 0},
      {"past the fields walked", record(true) + Length(1) + "z", 3, true, 25, 0},
  };
  for (const TCase& c : cases) {
    const TRecordLayout layout(c.Fields, c.LowFirst);
    EXPECT_EQ(layout.EndOfValueHolding(c.Bytes.data(), c.Bytes.size(), 0, c.Offset), c.End)
        << c.What;
  }
}

TEST(TRecordLayout, SmallestRecordIsWhatAWalkOfEmptyValuesTakes) {
  // The sizes come to 4, 8 and 32 bytes: the prefix and four for each length.
  for (size_t fields : {size_t{0}, size_t{1}, size_t{7}}) {
    std::string empty = kPrefix;
    for (size_t f = 0; f < fields; ++f) empty += Length(0);
    const TRecordLayout layout(fields, true);
    EXPECT_EQ(layout.SmallestRecord(), empty.size());
    EXPECT_EQ(layout.Walk(empty.data(), empty.size(), 0).At, empty.size());
    // One byte less cuts the last length, or the prefix itself where there are no fields.
    EXPECT_EQ(layout.Walk(empty.data(), empty.size() - 1, 0).Shape, TRecordShape::Cut);
  }
  // No overflow for the most fields a head can claim.
  EXPECT_EQ(TRecordLayout::SmallestRecord(0x7FFFFFFF), 4 + 4 * uint64_t{0x7FFFFFFF});
}

TEST(AddValuesOf, GivesTheKeptValuesUpToTheirZeroAndPassesTheRecord) {
  const std::string record =
      kPrefix + Length(2) + "ab" + Length(3) + std::string("x\0y", 3) + Length(0) + Length(1) + "z";
  // The record takes 26 bytes and more follow it, so stopping at the end of the bytes would not
  // pass for stopping at the record's end.
  const std::string bytes = record + "after" + std::string(16, '\0');
  struct TCase {
    // One flag for each field, in field order; Values lists the kept ones alone. A field not kept
    // must still be stepped over by its length, or the pointer would end short.
    std::vector<bool> Keeps;
    std::vector<std::string> Values;
  };
  const TCase cases[] = {
      {{true, true, true, true}, {"ab", "x", "", "z"}},
      {{false, true, false, true}, {"x", "z"}},
      {{true, false, false, false}, {"ab"}},
      {{false, false, false, false}, {}},
  };
  for (const TCase& c : cases) {
    TKeptFields kept;
    for (bool keeps : c.Keeps) kept.Add(keeps);
    const char* p = bytes.data();
    std::vector<std::string> values;
    // The end given is that of all the bytes, not the record's, so the fields in `kept` alone tell
    // where the record stops.
    AddValuesOf(p, kept, true, bytes.data() + bytes.size(), [&](int32_t count, auto&& next) {
      for (int32_t i = 0; i < count; ++i) values.emplace_back(next(i));
    });
    EXPECT_EQ(values, c.Values);
    EXPECT_EQ(p, bytes.data() + record.size()) << "the next record starts after this one";
  }
}

}  // namespace
}  // namespace qrl2
