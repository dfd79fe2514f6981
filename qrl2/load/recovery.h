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
// records should be, each a 4-byte prefix that holds nothing, then one
// string per field (a 32-bit length, low byte first when `lowFirst`, then
// that many bytes); `fileSize` is the whole file's, which no length can
// pass. `moreTables` says that other tables follow this one's records.
//
// The records are read in a chain, each after the one before. Where the
// chain cannot go on, a damaged stretch begins:
// - where the bytes end inside a record, that record is cut and the rescue
//   ends there, whatever its bytes hold; so does a length beyond the whole
//   file (a value longer than what a cut left), where the reading vouches
//   for its record (the table's first, or after eight records read on), at
//   most 64 records read whole after it to the end, and the head's count
//   leaves room for what a cut took;
// - a record that holds a length that cannot be (negative, or beyond the
//   whole file), or any of whose bytes lie in a run of zeros of
//   ShortestZeroRun or more, cannot be read: such a run reads as empty
//   records, which are no evidence, and blanks the values of the record in
//   which it begins or ends.
// Reading then goes on at a place, from inside the last kReadsAgain records
// read on, where kReadsAgain records read whole in a chain that passes the
// damage (or fewer that end the bytes). Where several such places lie
// within the first of their chains, the chains are followed until they meet;
// the records of any of them before the place where they meet are left out:
// the bytes cannot tell which reading is true, and a record they cannot
// vouch for is never taken; nor are the records of a chain that start
// before the damage, which the records read up to it explain as well.
// Where a length in the damaged record (past its impossible length, or
// just where a chain read before failed), at most 64 bytes before such a
// place, would end a value on that place's chain (or run past the end of
// the bytes, where the chain reaches it), that end is weighed too, however
// few records read on after it: the records up to it may be that value's
// (an export kept in a note). Where one cannot go on before they meet, the
// search after that place weighs the others too. A place whose first record
// holds such a chain is passed over for it, unless one of its values holds
// that chain (a note may hold an export): then both are left out. Where
// other tables follow, reading never goes on after damage, since this
// table's end is not known. Each stretch holds at
// least one record, and the records read whole in it that the reading left
// out, so no more records are taken than the head's count less what the
// stretches held: where a reading holds more, as many records just after
// each stretch are left out (a value that holds records reads as records
// there). Where the bytes end after a whole record and the head promised
// more records than the stretches are likely to have held, in records of
// the size of the smallest read, the end is a stretch too. The
// cost grows with the size of the damage, a run of zeros passed in one step.
TRecovered RecoverRecords(std::string_view bytes, int32_t recordCount, size_t fieldCount,
                          bool lowFirst, int64_t fileSize, bool moreTables);

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_LOAD_RECOVERY_H_
