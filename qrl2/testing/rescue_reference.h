// The rescue's rule (qrl2/load/recovery.h) read again from its text and
// applied by weighing every reading of the bytes, one by one: what the
// rescue must give, for bytes small enough. It shares only the measure's
// constants with the rescue. Weighs the 4 KiB of records of the fuzzer's
// catalogs within milliseconds, and the tests' 30 KiB catalogs where their
// damage is in a few places; its time grows with the number of readings
// that cost little more than the least.
#ifndef CVT2CSV_QRL2_TESTING_RESCUE_REFERENCE_H_
#define CVT2CSV_QRL2_TESTING_RESCUE_REFERENCE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "qrl2/load/recovery.h"

namespace qrl2::testing {

// As RecoverRecords, by enumeration; none where there are too many readings
// to weigh in `mostSteps` steps (a step takes some 20 ns, without sanitizers).
std::optional<TRecovered> ReferenceRescue(std::string_view bytes, int32_t recordCount,
                                          size_t fieldCount, bool lowFirst, int64_t fileSize,
                                          bool moreTables, int64_t stretchCost = kStretchCost,
                                          uint64_t mostSteps = 5000000);

// How two rescues differ, or empty where they give the same records and
// stretches.
std::string Difference(const TRecovered& rescue, const TRecovered& reference);

}  // namespace qrl2::testing

#endif  // CVT2CSV_QRL2_TESTING_RESCUE_REFERENCE_H_
