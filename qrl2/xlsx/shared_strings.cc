/*
 * Decides from a sample of records which fields are worth sharing, merges the first places found
 * by separate scans, and numbers the merged values in the order of those places.
 */
#include "qrl2/xlsx/shared_strings.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "qrl2/lists/record_list.h"
#include "qrl2/lists/string_list.h"

namespace qrl2::xlsx {

std::vector<bool> SharedFields(const TKBaseList& records, size_t fields) {
  std::vector<std::unordered_set<std::string_view>> distinct(fields);
  std::vector<size_t> values(fields, 0);
  const int32_t sample = std::min(records.Count(), kSampleRecords);
  for (int32_t r = 0; r < sample; ++r) {
    size_t field = 0;
    records.Get(r)->ForEach([&](std::string_view value) {
      if (field < fields && !value.empty()) {
        ++values[field];
        distinct[field].insert(value);
      }
      ++field;
    });
  }
  // Four values with two distinct are shared (4 <= 4); five with three are not (6 <= 5 fails).
  std::vector<bool> shared(fields, false);
  for (size_t j = 0; j < fields; ++j)
    shared[j] = values[j] > 0 && 2 * distinct[j].size() <= values[j];
  return shared;
}

void MergeFirstPlaces(TFirstPlaces& into, const TFirstPlaces& from) {
  from.ForEach([&](std::string_view value, uint64_t place) {
    uint64_t& first = into.Add(value, place);
    if (place < first) first = place;
  });
}

TSharedStrings::TSharedStrings(TFirstPlaces places) : Index_(std::move(places)) {
  Values_.reserve(Index_.Size());
  Index_.ForEach(
      [&](std::string_view value, uint64_t place) { Values_.emplace_back(value, place); });
  std::sort(Values_.begin(), Values_.end(),
            [](const auto& a, const auto& b) { return a.second < b.second; });
  // Add gives the number a value already has, here its place, which the index replaces: places c
  // 2, b 7, a 9 become 0, 1, 2.
  for (size_t i = 0; i < Values_.size(); ++i) Index_.Add(Values_[i].first, 0) = i;
}

}  // namespace qrl2::xlsx
