#include "qrl2/load/zero_runs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qrl2 {
namespace {

// Every run of at least `shortest` zeros, a byte at a time.
std::vector<std::pair<size_t, size_t>> Reference(const std::string& bytes, size_t shortest) {
  std::vector<std::pair<size_t, size_t>> runs;
  for (size_t i = 0; i < bytes.size();) {
    if (bytes[i] != 0) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < bytes.size() && bytes[end] == 0) ++end;
    if (end - i >= shortest) runs.emplace_back(i, end);
    i = end;
  }
  return runs;
}

// Runs just shorter than, as long as and longer than the shortest, at every
// place around the pieces the search looks at one word of, at the ends of
// the bytes, and close together.
TEST(FindZeroRuns, FindsWhatAByteByByteSearchFinds) {
  for (size_t shortest : {size_t{512}, size_t{700}}) {
    for (size_t length : {shortest - 1, shortest, shortest + 1, size_t{1000}, size_t{5000}}) {
      for (size_t at : {size_t{0}, size_t{1}, size_t{255}, size_t{256}, size_t{300}, size_t{511}}) {
        for (size_t after : {size_t{0}, size_t{3}, size_t{600}}) {
          std::string bytes(at + length + after + 1200, 'x');
          bytes.replace(at, length, length, '\0');
          if (after == 3) bytes.replace(at + length + 3, 600, 600, '\0');  // A second run.
          if (after == 0) bytes.resize(at + length);                       // Ending the bytes.
          std::vector<std::pair<size_t, size_t>> found;
          for (const TZeroRun& run : FindZeroRuns(bytes, shortest)) {
            found.emplace_back(run.Begin, run.End);
          }
          EXPECT_EQ(found, Reference(bytes, shortest))
              << "shortest " << shortest << ", length " << length << " at " << at;
        }
      }
    }
  }
  EXPECT_TRUE(FindZeroRuns(std::string(511, '\0'), 512).empty());
  EXPECT_EQ(FindZeroRuns(std::string(512, '\0'), 512).size(), 1u);
}

TEST(TTrailingZeros, FindsTheZerosThatEndTheStreamPieceByPiece) {
  TTrailingZeros zeros;
  zeros.Add("ab\0\0", 4);
  EXPECT_EQ(zeros.Begin(), 2u);
  zeros.Add("\0\0\0", 3);
  EXPECT_EQ(zeros.Begin(), 2u);
  zeros.Add("c\0", 2);
  EXPECT_EQ(zeros.Begin(), 8u);
  EXPECT_EQ(zeros.End(), 9u);
  zeros.Add("", 0);
  EXPECT_EQ(zeros.Begin(), 8u);
}

// A zeroed tail holds the records that lie wholly in the zeros, records of
// empty values whose size the field count gives.
TEST(ZeroTailRecords, CountsTheRecordsInAFileEndOfZeros) {
  TTrailingZeros zeros;
  zeros.Add(std::string(100, 'x').data(), 100);
  zeros.Add(std::string(1600, '\0').data(), 1600);
  EXPECT_EQ(ZeroTailRecords(1700, zeros, 3, 200), 100);  // 16-byte records.
  EXPECT_EQ(ZeroTailRecords(1700, zeros, 3, 40), 40);    // No more than the table holds.
  EXPECT_EQ(ZeroTailRecords(1690, zeros, 3, 200), 99);   // Zeros after the records.
  EXPECT_EQ(ZeroTailRecords(100, zeros, 3, 200), 0);     // The records end before the zeros.
  EXPECT_EQ(ZeroTailRecords(1700, zeros, 300, 200), 0);  // Fewer zeros than two records.
  TTrailingZeros few;
  few.Add(std::string(100, 'x').data(), 100);
  few.Add(std::string(500, '\0').data(), 500);
  EXPECT_EQ(ZeroTailRecords(600, few, 3, 200), 0);  // Fewer than 512.
}

}  // namespace
}  // namespace qrl2
