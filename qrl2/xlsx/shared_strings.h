// The workbook's table of shared strings: a text that repeats in a field is
// written once, in the table, and each of its cells gives its index there.
// Fields whose values seldom repeat keep their text in their cells, where it
// costs no more and takes no memory to look up.
#ifndef CVT2CSV_QRL2_XLSX_SHARED_STRINGS_H_
#define CVT2CSV_QRL2_XLSX_SHARED_STRINGS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "qrl2/xlsx/value_table.h"

namespace qrl2 {
class TKBaseList;
}

namespace qrl2::xlsx {

// The records whose values tell whether a field's text repeats.
constexpr int32_t kSampleRecords = 65536;

// By field, of the first `fields`: whether its text is shared, for its
// non-empty values in the first kSampleRecords records being at most half
// of them distinct. The same records give the same choice on any number of
// threads.
std::vector<bool> SharedFields(const TKBaseList& records, size_t fields);

// Values as the table holds them, each with the place of its first cell
// (TRowsScan::Use's). The views are the table's, valid while it is unchanged.
using TFirstPlaces = TValueTable;

// Keeps in `into` the earlier place of each value of `from`.
void MergeFirstPlaces(TFirstPlaces& into, const TFirstPlaces& from);

// The shared strings numbered in the order of their first cells, so that
// one catalog gives the same table on any number of threads.
class TSharedStrings {
 public:
  TSharedStrings() = default;
  // Takes the table of places over, each value's number becoming its index.
  explicit TSharedStrings(TFirstPlaces places);

  // The index of `value`, one of those given.
  uint32_t IndexOf(std::string_view value) const {
    return static_cast<uint32_t>(*Index_.Find(value));
  }
  // The values and their first places, by index.
  const std::vector<std::pair<std::string_view, uint64_t>>& Values() const { return Values_; }

 private:
  TValueTable Index_;
  std::vector<std::pair<std::string_view, uint64_t>> Values_;
};

// Which fields' text is shared (SharedFields), and once the scan has found
// them, the shared strings.
struct TSharing {
  std::vector<bool> Fields;
  TSharedStrings Strings;
};

}  // namespace qrl2::xlsx

#endif  // CVT2CSV_QRL2_XLSX_SHARED_STRINGS_H_
