// The promise every rescue keeps, checked by the tests and the fuzzer.
#ifndef CVT2CSV_QRL2_TESTING_RESCUE_PROMISE_H_
#define CVT2CSV_QRL2_TESTING_RESCUE_PROMISE_H_

#include <string>
#include <vector>

namespace qrl2 {
class TQrl2;
}

namespace qrl2::testing {

// How a rescue into `table` of a catalog whose table held `original`, its
// head counting `count` records, broke its promise, or empty when it kept
// it: every row written is a record of the catalog, in order; every record
// left out lies in or beside a stretch that is told between the rows it
// falls between; the counts told are exact.
std::string BrokenPromise(const std::vector<std::vector<std::string>>& original, int32_t count,
                          const TQrl2& table);

}  // namespace qrl2::testing

#endif  // CVT2CSV_QRL2_TESTING_RESCUE_PROMISE_H_
