/*
 * Matches the rescued rows to the original records in one forward pass, then looks for gaps
 * between the matched positions and requires a told stretch at each. The first breach ends the
 * check, so the gap test can rely on every row having a match.
 */
#include "qrl2/testing/rescue_promise.h"

#include "qrl2/qrl2.h"

namespace qrl2::testing {

std::string BrokenPromise(const std::vector<std::vector<std::string>>& original, int32_t count,
                          const TQrl2& table) {
  const TRecovery& recovery = table.Recovery();
  const int32_t rows = table.Records().Count();
  if (recovery.Expected != count) return "the count told is not the head's";
  std::vector<size_t> found;
  // Never moves back: a row out of order, or repeated more often than in the original, finds no
  // match. Among equal records the earliest left is taken.
  size_t next = 0;
  for (int32_t r = 0; r < rows; ++r) {
    const TKStringList& record = *table.Records().Get(r);
    auto same = [&](const std::vector<std::string>& values) {
      if (values.size() != static_cast<size_t>(record.Count())) return false;
      for (int32_t f = 0; f < record.Count(); ++f) {
        if (record.View(f) != values[static_cast<size_t>(f)]) return false;
      }
      return true;
    };
    while (next < original.size() && !same(original[next])) ++next;
    if (next == original.size()) {
      return "row " + std::to_string(r + 1) + " is not a record of the catalog";
    }
    found.push_back(next++);
  }
  // Where records are missing between rows a and b (-1 before the first,
  // and after the last), a stretch is told there.
  auto told = [&](int32_t before, int32_t after) {
    for (const TDamagedStretch& stretch : recovery.Damage) {
      if (stretch.LastBefore == before && stretch.FirstAfter == after) return true;
    }
    return false;
  };
  // One gap before each row and one after the last. With originals A, B, C and rows A, C, `found`
  // is 0, 2; at k = 1 record 1 is missing between rows 0 and 1.
  for (size_t k = 0; k <= found.size(); ++k) {
    const size_t from = k == 0 ? 0 : found[k - 1] + 1;
    const size_t to = k == found.size() ? original.size() : found[k];
    if (from == to) continue;
    const auto before = static_cast<int32_t>(k) - 1;
    const int32_t after = k == found.size() ? -1 : static_cast<int32_t>(k);
    if (!told(before, after)) {
      return "records " + std::to_string(from) + " to " + std::to_string(to - 1) +
             " are lost where no stretch is told";
    }
  }
  for (const TDamagedStretch& stretch : recovery.Damage) {
    // A negative `Lost` gives no count and passes; otherwise that stretch alone must account for
    // every missing record.
    if (stretch.Lost >= 0 && rows + stretch.Lost != count) return "a stretch's count is wrong";
  }
  return {};
}

}  // namespace qrl2::testing
