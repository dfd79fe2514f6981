// Loading a table's records, on several threads when it is large. This
// thread reads the input once, front to back, cuts it into batches of whole
// records, checking every length, and makes the record objects in file
// order; the batches are then turned into values by helper threads and by
// this one in turn. Each thread fills its records in a list arena of its own,
// so that no two threads ever share one.
#ifndef CVT2CSV_QRL2_LOAD_BATCH_LOADER_H_
#define CVT2CSV_QRL2_LOAD_BATCH_LOADER_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "qrl2/error.h"
#include "qrl2/load/reader.h"
#include "qrl2/load/record_walk.h"
#include "qrl2/load/zero_runs.h"
#include "qrl2/qrl2.h"

namespace qrl2 {

// How a load shares out its records: in batches of about `BatchBytes` among
// this thread and `Helpers` more; with no helper every batch is filled here.
struct TLoadPlan {
  size_t BatchBytes = size_t{1} << 18;
  unsigned Helpers = 0;

  // Helpers on every processor the process may use, up to a few, for an
  // input large enough to repay the threads; none otherwise.
  static TLoadPlan For(int64_t inputSize);
};

// What a load saw of the bytes after the fields, which start at 0.
struct TRecordsRead {
  uint64_t RecordsEnd = 0;  // The end of the last record.
  TTrailingZeros Zeros;     // The zeros that end the bytes read.
  std::string Past;         // The bytes read past the last record.
};

// Reads `recordCount` records of the file, each walked whole before any of
// its values is taken, and appends them to `table` through `builder`, the
// table's, the values of the fields that `kept` keeps going into each
// record; the last record is then current. Returns None, or why the input
// does not hold them: RecordsCut or RecordBadLength; tells in `read` what it
// saw. Throws std::bad_alloc.
TErrorCause LoadRecords(TQrl2Reader& in, int32_t recordCount, const TKeptFields& kept, TQrl2& table,
                        TQrl2::TBatchFill& builder, const TLoadPlan& plan, TRecordsRead& read);

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_LOAD_BATCH_LOADER_H_
