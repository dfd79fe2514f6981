#include "qrl2/load/zero_runs.h"

#include <algorithm>
#include <cstring>

#include "qrl2/load/record_walk.h"

namespace qrl2 {
namespace {

constexpr size_t kBlock = 512;
// A run of at least kBlock zeros holds a whole aligned piece of this size.
constexpr size_t kStep = kBlock / 2;

bool AllZero(const char* p, size_t size) {
  return std::all_of(p, p + size, [](char c) { return c == 0; });
}

}  // namespace

size_t ShortestZeroRun(size_t fieldCount) {
  const uint64_t emptyRecord = TRecordLayout::SmallestRecord(fieldCount);
  return static_cast<size_t>(std::max<uint64_t>(kBlock, 2 * emptyRecord + 1));
}

std::vector<TZeroRun> FindZeroRuns(std::string_view bytes, size_t shortest) {
  std::vector<TZeroRun> runs;
  const char* const data = bytes.data();
  const size_t size = bytes.size();
  shortest = std::max(shortest, kBlock);
  for (size_t at = 0; at + kStep <= size; at += kStep) {
    // Most pieces are told apart by their first word.
    uint64_t word;
    std::memcpy(&word, data + at, sizeof word);
    if (word != 0 || !AllZero(data + at, kStep)) continue;
    size_t begin = at;
    while (begin > 0 && data[begin - 1] == 0) --begin;
    size_t end = at + kStep;
    while (end < size && data[end] == 0) ++end;
    if (end - begin >= shortest && (runs.empty() || runs.back().End < begin)) {
      runs.push_back({begin, end});
    }
    // The next piece to look at lies past the run.
    at = (end / kStep) * kStep;
  }
  return runs;
}

void TTrailingZeros::Add(const char* bytes, size_t size) {
  for (size_t i = size; i > 0; --i) {
    if (bytes[i - 1] != 0) {
      Begin_ = End_ + i;
      break;
    }
  }
  End_ += size;
}

int32_t ZeroTailRecords(uint64_t recordsEnd, const TTrailingZeros& zeros, size_t fieldCount,
                        int32_t records) {
  const uint64_t size = TRecordLayout::SmallestRecord(fieldCount);
  if (records <= 0 || zeros.End() - zeros.Begin() < ShortestZeroRun(fieldCount) ||
      zeros.Begin() + size > recordsEnd) {
    return 0;
  }
  return static_cast<int32_t>(
      std::min<uint64_t>(static_cast<uint64_t>(records), (recordsEnd - zeros.Begin()) / size));
}

}  // namespace qrl2
