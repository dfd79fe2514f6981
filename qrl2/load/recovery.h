// Finding the records that a damaged table still holds whole, in the bytes
// of its records, so that a rescue keeps every record the damage did not
// reach and never one that the file did not hold.
#ifndef CVT2CSV_QRL2_LOAD_RECOVERY_H_
#define CVT2CSV_QRL2_LOAD_RECOVERY_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qrl2 {

// A record's bytes, from its prefix to the end of its last value.
struct TRecordSpan {
  size_t Begin;
  size_t End;
};

// A stretch of bytes whose records could not be read, between the records
// kept before and after it (indexes into the kept records; -1 for none).
struct TDamagedStretch {
  int32_t LastBefore = -1;
  int32_t FirstAfter = -1;
  int64_t From = 0;  // Offsets of its first byte and of the byte after it.
  int64_t To = 0;
  int32_t Lost = -1;  // How many records it held, where that is known; -1 otherwise.
};

// What a load found of the table's health: how many records the head
// promised; after a rescue, each stretch that could not be read, its offsets
// in the file; after a whole load, how many of the last records are empty
// records of zero bytes before a file end of zeros, which a rescue takes for
// damage.
struct TRecovery {
  int32_t Expected = 0;
  std::vector<TDamagedStretch> Damage;
  int32_t ZeroTail = 0;
};

struct TRecovered {
  std::vector<TRecordSpan> Records;
  std::vector<TDamagedStretch> Stretches;  // Offsets into `bytes`.
};

// How many records a chain must read whole after a damaged stretch for
// reading to go on there: fewer are taken only where they end the bytes.
constexpr int32_t kReadsAgain = 4;

// The records of `fieldCount` values each in `bytes`, where `recordCount`
// records should be, their lengths low byte first when `lowFirst`; no length
// can pass `fileSize`, the whole file's, and `moreTables` says that other
// tables follow. Gives only records the bytes hold whole and vouch for, each
// stretch between them that could not be read holding at least one record,
// and never more records than the head's count less what the stretches held.
// A record with a length that cannot be, or with bytes in a run of zeros of
// ShortestZeroRun or more, is damage; where the bytes end inside a record,
// the rescue ends there.
TRecovered RecoverRecords(std::string_view bytes, int32_t recordCount, size_t fieldCount,
                          bool lowFirst, int64_t fileSize, bool moreTables);

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_LOAD_RECOVERY_H_
