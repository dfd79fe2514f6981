// The text of a table that its code page is found from.
#ifndef CVT2CSV_QRL2_CODE_PAGE_SAMPLE_H_
#define CVT2CSV_QRL2_CODE_PAGE_SAMPLE_H_

#include "qrl2/qrl2.h"
#include "util/code_page_guess.h"

namespace qrl2 {

// Records whose values are weighed at most, spread evenly over the table.
constexpr int32_t kSampleRecords = 16384;

// Gives `guesser` the table's name, its field names and the values of up to
// kSampleRecords records spread evenly over the table, in order, until it
// has enough (util::TCodePageGuesser::kSampleBytes of text beyond ASCII),
// and returns its guess.
util::TCodePageGuess GuessCodePage(const TQrl2& table, util::TCodePageGuesser& guesser);

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_CODE_PAGE_SAMPLE_H_
