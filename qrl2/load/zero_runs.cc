/*
 * Searches bytes for runs of one value and counts the empty records in the zeros that end a file.
 * FindZeroRuns is FindRuns with a floor of 512 bytes. TTrailingZeros tracks a stream's closing
 * zeros piece by piece, and ZeroTailRecords turns their start into a record count, using the
 * threshold from ShortestZeroRun.
 */
#include "qrl2/load/zero_runs.h"

#include <algorithm>
#include <cstring>

#include "qrl2/load/record_walk.h"

namespace qrl2 {
namespace {

constexpr size_t kBlock = 512;
// The shortest run FindRuns looks for.
constexpr size_t kShortestRun = 16;

bool All(const char* p, size_t size, char byte) {
  return std::all_of(p, p + size, [byte](char c) { return c == byte; });
}

}  // namespace

size_t ShortestZeroRun(size_t fieldCount) {
  const uint64_t emptyRecord = TRecordLayout::SmallestRecord(fieldCount);
  // Empty records of 16 bytes give 33, so 512 wins; from 256 bytes on, the record size decides.
  return static_cast<size_t>(std::max<uint64_t>(kBlock, 2 * emptyRecord + 1));
}

std::vector<TZeroRun> FindZeroRuns(std::string_view bytes, size_t shortest) {
  return FindRuns(bytes, '\0', std::max(shortest, kBlock));
}

std::vector<TZeroRun> FindRuns(std::string_view bytes, char byte, size_t shortest) {
  std::vector<TZeroRun> runs;
  const char* const data = bytes.data();
  const size_t size = bytes.size();
  // The floor keeps the smallest step, 8, valid; 512 gives a step of 256, which any 511 equal
  // bytes must cover once.
  shortest = std::max(shortest, kShortestRun);
  // A run of `shortest` bytes or more holds a whole aligned piece of `step`.
  size_t step = 8;
  while (4 * step <= shortest + 1) step *= 2;
  uint64_t pattern;
  std::memset(&pattern, byte, sizeof pattern);
  for (size_t at = 0; at + step <= size; at += step) {
    // Most pieces are told apart by their first word.
    uint64_t word;
    std::memcpy(&word, data + at, sizeof word);
    if (word != pattern || !All(data + at, step, byte)) continue;
    size_t begin = at;
    while (begin > 0 && data[begin - 1] == byte) --begin;
    size_t end = at + step;
    while (end < size && data[end] == byte) ++end;
    // A matching 256-byte piece may sit in a run of only 300.
    if (end - begin >= shortest && (runs.empty() || runs.back().End < begin)) {
      runs.push_back({begin, end});
    }
    // The next piece to look at lies past the run.
    at = (end / step) * step;
  }
  return runs;
}

void TTrailingZeros::Add(const char* bytes, size_t size) {
  for (size_t i = size; i > 0; --i) {
    if (bytes[i - 1] != 0) {
      // End_ excludes this piece until the loop is done; a piece of only zeros leaves Begin_
      // alone, so the run continues.
      Begin_ = End_ + i;
      break;
    }
  }
  End_ += size;
}

int32_t ZeroTailRecords(uint64_t recordsEnd, const TTrailingZeros& zeros, size_t fieldCount,
                        int32_t records) {
  const uint64_t size = TRecordLayout::SmallestRecord(fieldCount);
  // The last test also keeps the unsigned subtraction below from wrapping.
  if (records <= 0 || zeros.End() - zeros.Begin() < ShortestZeroRun(fieldCount) ||
      zeros.Begin() + size > recordsEnd) {
    return 0;
  }
  // Zeros from 100 and records ending at 1690 give 1590 / 16 = 99, dropping a record only partly
  // in the zeros.
  return static_cast<int32_t>(
      std::min<uint64_t>(static_cast<uint64_t>(records), (recordsEnd - zeros.Begin()) / size));
}

}  // namespace qrl2
