// Loading a large table's records on several threads. This thread reads the
// input once, front to back, cuts it into batches of whole records, checking
// every length as the reader would, and makes the record objects in file
// order; the batches are then turned into values by helper threads and by
// this one in turn. Each thread fills its records in a list arena of its own,
// so that no two threads ever share one.
#ifndef CVT2CSV_QRL2_LOAD_BATCH_LOADER_H_
#define CVT2CSV_QRL2_LOAD_BATCH_LOADER_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "qrl2/load/reader.h"

namespace qrl2 {

class TQrl2;

// How a load shares out its records: in batches of about `BatchBytes` among
// this thread and `Helpers` more; BatchBytes 0 reads every record here, one
// after the other.
struct TLoadPlan {
  size_t BatchBytes = 0;
  unsigned Helpers = 0;

  // Batches on every processor the process may use, up to a few, for an input
  // large enough to repay the threads; one after the other otherwise.
  static TLoadPlan For(int64_t inputSize);
};

// Reads `recordCount` records of `fieldCount` values each and appends them to
// `table`, the values of the file fields numbered in `kept` (from 0,
// ascending) going into each record; moves no current record.
// Returns TError::None, or why the input does not hold them, as the reader's
// Error() would have after reading them one by one. Throws std::bad_alloc.
TQrl2Reader::TError LoadRecordsInBatches(TQrl2Reader& in, int32_t recordCount, size_t fieldCount,
                                         const std::vector<size_t>& kept, TQrl2& table,
                                         const TLoadPlan& plan);

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_LOAD_BATCH_LOADER_H_
