#include "qrl2/load/records_run_on.h"

#include "qrl2/load/record_walk.h"

namespace qrl2 {

TRecordsRunOn RecordsRunOn(std::string_view bytes, size_t fieldCount, bool lowFirst,
                           int64_t fileSize) {
  // The last byte that is not zero; records run on to it or beyond, into
  // the zeros, but not past them.
  size_t last = bytes.size();
  while (last > 0 && bytes[last - 1] == '\0') --last;
  if (last == 0) return {};
  const uint64_t longest = fileSize < 0 ? kLongestString : static_cast<uint64_t>(fileSize);
  auto runs = [&](size_t fields) {
    const TRecordLayout layout(fields, lowFirst, longest);
    int64_t records = 0;
    size_t at = 0;
    while (at < last) {
      bool text = false;
      const TWalked walked = layout.WalkText(bytes.data(), bytes.size(), at, text);
      if (walked.Shape != TRecordShape::Whole || !text) return int64_t{0};
      at = static_cast<size_t>(walked.At);
      ++records;
    }
    // What follows the last record is zeros alone, or nothing.
    return records;
  };
  if (fieldCount > 0) {
    if (const int64_t records = runs(fieldCount)) return {records, fieldCount};
  }
  for (size_t fields = 1; fields <= kMostOtherFields; ++fields) {
    if (fields == fieldCount) continue;
    const int64_t records = runs(fields);
    if (records >= 2) return {records, fields};
  }
  return {};
}

}  // namespace qrl2
