#include "qrl2/code_page_sample.h"

namespace qrl2 {

util::TCodePageGuess GuessCodePage(const TQrl2& table, util::TCodePageGuesser& guesser) {
  guesser.Add(table.TableName());
  const TKStringList& names = table.FieldNames();
  for (int32_t j = 0; j < names.Count(); ++j) guesser.Add(names.View(j));
  const TKBaseList& records = table.Records();
  for (int32_t i = 0; i < records.Count() && !guesser.Enough(); ++i) {
    const TKStringList* record = records.Get(i);
    if (record != nullptr) {
      record->ForEach([&](std::string_view value) { guesser.Add(value); });
    }
  }
  return guesser.Guess();
}

}  // namespace qrl2
