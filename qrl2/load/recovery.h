// The rescue of a damaged table: the records its bytes still hold whole and
// vouch for, by one rule.
//
// A reading of the bytes after the table's head is a sequence of whole
// records and damaged stretches, each beginning where the one before ends,
// from the first byte to the last; a stretch before a record is at least as
// long as the smallest record. A record is whole when each length fits
// the bytes, no value holds a zero byte before its last byte (typed text
// holds none; records' lengths do), and none of its bytes lies in a blank
// run: ShortestZeroRun zeros or kShortestFFRun bytes of 0xFF, what a disk
// gives back for a block it lost. A reading costs kStretchCost for each
// stretch and one for each byte in its stretches. The rescue writes
// the records that every reading of least cost holds between two records
// (or an end of the bytes or of a blank run), in file order: the first of
// them, as many as the head counts less one for each stretch left, unless
// the rest of them run on, record after record, to the end of the bytes or
// of a blank run that ends them: then the count is damaged and bounds none.
// The whole records within a stretch that cover the most of its bytes, no
// two overlapping (of several such, the one that takes the first record
// where they differ), go beside the output: the bytes cannot vouch for them.
// Where other tables follow, the table ends at its count, and all after its
// first damage is one stretch, none of it set beside. Where no stretch is left but the head counts
// more records, the end is one: a cut at a record's end looks whole.
#ifndef CVT2CSV_QRL2_LOAD_RECOVERY_H_
#define CVT2CSV_QRL2_LOAD_RECOVERY_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qrl2 {

// What a stretch costs, in bytes: a cluster. Whole records between two
// damaged places, fewer than a cluster's bytes, read as damage too: a
// cluster of another file, or a copy of one, reads so.
constexpr int64_t kStretchCost = 4096;
// The shortest run of 0xFF that is blank: no typed text holds one.
constexpr size_t kShortestFFRun = 16;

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
  int32_t Lost = -1;     // How many records it held, where that is known; -1 otherwise.
  int32_t SetAside = 0;  // How many whole records within it were set beside the output.
  // Where Lost is not known, about how many it held, by its size and the
  // records' mean size; -1 where no record was read.
  int32_t About = -1;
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
  // After a whole load, the whole records that run on after those the head
  // counts, left out, which mean it is damaged (see RecordsRunOn), and how
  // many values each holds: the table's count of fields, or another. A
  // rescue reads such records of the table's fields as rows.
  int64_t Uncounted = 0;
  size_t UncountedFields = 0;
};

// The records a rescue writes and, between them, the stretches it tells:
// the bytes between two records written that are not both one record's
// neighbours, before the first and after the last. A stretch holds a known
// number of records where it is the only one: the head's count less the
// records written.
struct TRecovered {
  std::vector<TRecordSpan> Records;
  std::vector<TDamagedStretch> Stretches;  // Offsets into `bytes`.
  std::vector<TRecordSpan> SetAside;       // In file order.
};

// The records of `fieldCount` values each in `bytes`, where `recordCount`
// records should be, by the rule above, their lengths low byte first when
// `lowFirst`; no length can pass `fileSize`, the whole file's, and
// `moreTables` says that other tables follow. A stretch costs `stretchCost`
// (the tests weigh others). Takes time and memory in proportion to the
// bytes.
TRecovered RecoverRecords(std::string_view bytes, int32_t recordCount, size_t fieldCount,
                          bool lowFirst, int64_t fileSize, bool moreTables,
                          int64_t stretchCost = kStretchCost);

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_LOAD_RECOVERY_H_
