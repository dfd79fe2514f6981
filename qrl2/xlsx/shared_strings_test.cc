#include "qrl2/xlsx/shared_strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qrl2/qrl2.h"

namespace qrl2::xlsx {
namespace {

// A field shares its text when at most half of its non-empty values in the
// sampled records are distinct; records past the sample do not count.
TEST(SharedFields, ShareWhatRepeatsInTheFirstRecords) {
  TQrl2 table;
  for (const char* name : {"Half", "Most", "Empty", "Late"}) table.AddField(name);
  const int32_t records = kSampleRecords + 10;
  for (int32_t r = 0; r < records; ++r) {
    table.AddRecord();
    const bool sampled = r < kSampleRecords;
    table.SetValue(1, std::to_string(r / 2));              // Each value twice.
    table.SetValue(2, std::to_string(r - r / 3));          // Two of three distinct.
    table.SetValue(3, r % 2 == 0 ? "" : "x");              // Empty values do not count.
    table.SetValue(4, sampled ? std::to_string(r) : "y");  // Repeats only past the sample.
  }
  EXPECT_EQ(SharedFields(table.Records(), 4), (std::vector<bool>{true, false, true, false}));
  // A field that no record holds, or a table without records, shares nothing.
  EXPECT_EQ(SharedFields(table.Records(), 5).back(), false);
  TQrl2 empty;
  empty.AddField("F");
  EXPECT_EQ(SharedFields(empty.Records(), 1), std::vector<bool>{false});
}

// Strings are numbered by their first cells, however the scans that found
// them were split.
TEST(TSharedStrings, NumbersStringsByTheirFirstCells) {
  TFirstPlaces first, second;
  first.Add("b", 7);
  first.Add("a", 30);
  second.Add("a", 9);
  second.Add("c", 2);
  second.Add("b", 40);
  MergeFirstPlaces(first, second);
  EXPECT_EQ(first.Size(), 3u);
  const TSharedStrings strings(first);
  EXPECT_EQ(strings.IndexOf("c"), 0u);
  EXPECT_EQ(strings.IndexOf("b"), 1u);
  EXPECT_EQ(strings.IndexOf("a"), 2u);
  ASSERT_EQ(strings.Values().size(), 3u);
  EXPECT_EQ(strings.Values()[2], (std::pair<std::string_view, uint64_t>{"a", 9}));
}

}  // namespace
}  // namespace qrl2::xlsx
