/*
 * Feeds a guesser the table's name, its field names and then a sample of record values, and
 * returns its guess.
 */
#include "qrl2/code_page_sample.h"

#include <algorithm>
#include <cstdint>

namespace qrl2 {

util::TCodePageGuess GuessCodePage(const TQrl2& table, util::TCodePageGuesser& guesser) {
  guesser.Add(table.TableName());
  const TKStringList& names = table.FieldNames();
  for (int32_t j = 0; j < names.Count(); ++j) guesser.Add(names.View(j));
  const TKBaseList& records = table.Records();
  const int64_t count = records.Count();
  const int64_t taken = std::min<int64_t>(count, kSampleRecords);
  // With 40000 records, 16384 are taken and k = 2 gives record 4; up to 16384, i equals k. An
  // empty table skips the loop, so nothing is divided by zero.
  for (int64_t k = 0; k < taken && !guesser.Enough(); ++k) {
    // Spread evenly over the records, in order, so that the list is walked once.
    const auto i = static_cast<int32_t>(k * count / taken);
    const TKStringList* record = records.Get(i);
    if (record != nullptr) {
      record->ForEach([&](std::string_view value) { guesser.Add(value); });
    }
  }
  return guesser.Guess();
}

}  // namespace qrl2
