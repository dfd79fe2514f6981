// The text of a table that its code page is found from.
#ifndef CVT2CSV_QRL2_CODE_PAGE_SAMPLE_H_
#define CVT2CSV_QRL2_CODE_PAGE_SAMPLE_H_

#include "qrl2/qrl2.h"
#include "util/code_page_guess.h"

namespace qrl2 {

// Gives `guesser` the table's name, its field names and its records' values
// in order, until it has enough (util::TCodePageGuesser::kSampleBytes of
// text beyond ASCII) or none is left, and returns its guess. A catalog of
// ASCII text is read to its end, at the cost of one look at each byte.
util::TCodePageGuess GuessCodePage(const TQrl2& table, util::TCodePageGuesser& guesser);

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_CODE_PAGE_SAMPLE_H_
