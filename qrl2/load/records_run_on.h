// Whole records after those a head counts: where they run on to the end of
// the file, the count is damaged, and a conversion that stops at the count
// leaves them out.
#ifndef CVT2CSV_QRL2_LOAD_RECORDS_RUN_ON_H_
#define CVT2CSV_QRL2_LOAD_RECORDS_RUN_ON_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qrl2 {

struct TRecordsRunOn {
  int64_t Records = 0;    // None where nothing runs on.
  size_t FieldCount = 0;  // The values in each.
};

// The records that follow one another from the first of `bytes` to its end
// or to zeros that end it, each whole as the rescue reads whole (lengths
// that fit, no zero byte before a value's last), of `fieldCount` values, or
// failing that of another count of values up to kMostOtherFields (then at
// least two records: one could happen by chance); their lengths are low byte
// first when `lowFirst`, and none passes `fileSize`.
TRecordsRunOn RecordsRunOn(std::string_view bytes, size_t fieldCount, bool lowFirst,
                           int64_t fileSize);

// The other counts of values tried: more than a catalog of a few hundred
// fields has, and each try fails within a record or two where the bytes
// are not such records.
constexpr size_t kMostOtherFields = 1024;

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_LOAD_RECORDS_RUN_ON_H_
