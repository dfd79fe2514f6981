// Loading a table's records as references into the bytes read. This thread
// reads the input once, front to back, into the table's held bytes
// (qrl2/lists/held_bytes.h), walks each record whole, checking every
// length, and makes the record objects in file order, each the place of its
// first value: no value is copied.
#ifndef CVT2CSV_QRL2_LOAD_BATCH_LOADER_H_
#define CVT2CSV_QRL2_LOAD_BATCH_LOADER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "qrl2/error.h"
#include "qrl2/lists/held_bytes.h"
#include "qrl2/load/reader.h"
#include "qrl2/load/record_walk.h"
#include "qrl2/load/zero_runs.h"
#include "qrl2/qrl2.h"

namespace qrl2 {

// How a load holds the records' bytes: in blocks of `PieceBytes`, or of the
// rest of the input when that is smaller and known; a record larger than a
// block gets a block of its own.
struct TLoadPlan {
  static constexpr size_t kPieceBytes = sizeof(void*) < 8 ? size_t{16} << 20 : size_t{1} << 30;
  size_t PieceBytes = kPieceBytes;

  // The plan for an input of `inputSize` bytes (-1: unknown).
  static TLoadPlan For(int64_t inputSize);
};

// What a load saw of the bytes after the fields, which start at 0.
struct TRecordsRead {
  uint64_t RecordsEnd = 0;  // The end of the last record.
  TTrailingZeros Zeros;     // The zeros that end the bytes read.
  std::string Past;         // The bytes read past the last record.
};

// Has this thread and helpers fault in the pages of the `size` fresh bytes
// at `block` at once, before the input is read into them: the system clears
// each page as it first gives it, which on the reading thread alone took as
// long as the rest of the load (4 KB pages: 33,000 for a catalog of 133 MB).
// Nothing for a small block.
void FaultInPages(char* block, size_t size);

// Which values of a file's record the held bytes skip before each kept one
// (see THeldBytes); none when every field is kept.
std::vector<uint32_t> SkippedBefore(const TKeptFields& kept);

// Reads `recordCount` records of the file, each walked whole before it is
// made, into held bytes of `table` and appends them through `builder`, the
// table's, the values of the fields that `kept` keeps; the last record is
// then current. A helper may read ahead of the walk, to the end of the
// block that holds the last record.
// Returns None, or why the input does not hold them: RecordsCut or
// RecordBadLength; tells in `read` what it saw. Throws std::bad_alloc.
TErrorCause LoadRecords(TQrl2Reader& in, int32_t recordCount, const TKeptFields& kept, TQrl2& table,
                        TQrl2::TBatchFill& builder, const TLoadPlan& plan, TRecordsRead& read);

// Appends, through `builder`, records whose bytes lie in one block of the
// held bytes `held`, given one at a time in file order, each whole: for a
// rescue, which reads the records it keeps in the block it searched.
class THeldRecordMaker {
 public:
  THeldRecordMaker(THeldBytes& held, const char* block, TQrl2::TBatchFill& builder)
      : Held_(held), Block_(block), Builder_(builder) {}
  ~THeldRecordMaker() = default;
  THeldRecordMaker(const THeldRecordMaker&) = delete;
  THeldRecordMaker& operator=(const THeldRecordMaker&) = delete;

  // The record whose prefix starts at `begin` of the block and which ends at `end`.
  void Add(size_t begin, size_t end);
  // Makes the records given since the last Finish.
  void Finish();

 private:
  THeldBytes& Held_;
  const char* const Block_;
  TQrl2::TBatchFill& Builder_;
  bool Started_ = false;
  size_t PieceStart_ = 0;  // The block's offset of the current piece.
  uint32_t Piece_ = 0;
  std::vector<uint32_t> Firsts_;
};

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_LOAD_BATCH_LOADER_H_
