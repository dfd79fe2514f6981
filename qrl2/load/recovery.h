// Finding the records that a damaged table still holds whole, in the bytes
// of its records, so that a rescue keeps every record it can and never one
// that the file did not hold.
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
};

// What a rescue of a table found: how many records the head promised, and
// each stretch that could not be read, its offsets in the file.
struct TRecovery {
  int32_t Expected = 0;
  std::vector<TDamagedStretch> Damage;
};

struct TRecovered {
  std::vector<TRecordSpan> Records;
  std::vector<TDamagedStretch> Stretches;  // Offsets into `bytes`.
};

// The records of `fieldCount` values each in `bytes`, where `recordCount`
// records should be, each a 4-byte prefix that holds nothing, then one
// string per field (a 32-bit length, low byte first when `lowFirst`, then
// that many bytes); `fileSize` is the whole file's, which no length can
// pass. Reads records in order; at the first that cannot be read whole:
// - where the bytes end inside it, only it is dropped; where one of its
//   lengths cannot be (negative or beyond the file), the record before it
//   too, since a damaged length may have let that one swallow bytes of it;
// - records of empty values whose bytes are all zero just before are part
//   of the damage (a block read back as zeros parses as such records), and
//   one more before them;
// - reading goes on from the earliest place after the start of the first
//   record passed over where four records read whole, none of them all
//   zeros (or as many as the head's count still leaves room for, when those
//   end the bytes and `moreTables` says no other table follows).
// Never more records than `recordCount` leaves once the records surely lost
// are counted, so that reading never runs on into a further table.
// Each damaged stretch is searched once, so the cost grows with the damage.
TRecovered RecoverRecords(std::string_view bytes, int32_t recordCount, size_t fieldCount,
                          bool lowFirst, int64_t fileSize, bool moreTables);

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_LOAD_RECOVERY_H_
