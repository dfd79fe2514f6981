// Runs of zero bytes long enough to be damage rather than records: a block
// read back as zeros, or a copy that stopped early but kept its size. All
// zeros read as records of empty values, so such runs are no evidence of
// records in a rescue, and a catalog whose file ends in one is suspect.
#ifndef CVT2CSV_QRL2_LOAD_ZERO_RUNS_H_
#define CVT2CSV_QRL2_LOAD_ZERO_RUNS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qrl2 {

// The shortest run of zeros taken for damage: 512 bytes, a disk's smallest
// block, and longer than two records of `fieldCount` empty values, so that a
// few empty records of a zero-prefixed catalog are never taken for it.
size_t ShortestZeroRun(size_t fieldCount);

// Bytes [Begin, End).
struct TZeroRun {
  size_t Begin;
  size_t End;
};

// Every run of zeros of at least `shortest` bytes (at least 512) in `bytes`,
// in order. Looks at one word in every 256 bytes outside such runs.
std::vector<TZeroRun> FindZeroRuns(std::string_view bytes, size_t shortest);

// Every run of `byte` of at least `shortest` bytes (at least 16) in
// `bytes`, in order. Looks at one word in every half of `shortest` bytes, or
// so, outside such runs.
std::vector<TZeroRun> FindRuns(std::string_view bytes, char byte, size_t shortest);

// Where the zeros that end a stream begin, for bytes seen piece by piece.
class TTrailingZeros {
 public:
  void Add(const char* bytes, size_t size);
  // The offset in the stream of the first of the zeros that end it.
  uint64_t Begin() const { return Begin_; }
  uint64_t End() const { return End_; }

 private:
  uint64_t Begin_ = 0;
  uint64_t End_ = 0;
};

// How many of a table's last records are empty records of zero bytes in the
// zeros that end the file: records of `fieldCount` values ending at
// `recordsEnd`, the file's bytes ending in `zeros`, at least ShortestZeroRun
// of them; 0 when the file does not end so.
int32_t ZeroTailRecords(uint64_t recordsEnd, const TTrailingZeros& zeros, size_t fieldCount,
                        int32_t records);

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_LOAD_ZERO_RUNS_H_
