// The lines that tell how a conversion went: the banner, a refused catalog
// and why, what a rescue lost, and the one place where a failure raised on
// the way is caught and told.
#ifndef CVT2CSV_CVT2CSV_OUTCOMES_H_
#define CVT2CSV_CVT2CSV_OUTCOMES_H_

#include <exception>
#include <string>

#include "cvt2csv/console.h"
#include "platform/charset.h"
#include "qrl2/qrl2.h"

namespace cvt2csv {

// Exit codes: done, failed, a command line or setting refused, and written
// from a damaged catalog whose every record could not be read.
constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitRecovered = 3;

void PrintBanner(const TConsole& console);

// Loads the catalog, or says that it cannot and why; with `recover`, what
// records a damaged one still holds.
bool Load(qrl2::TQrl2& table, const std::string& name, const TConsole& console,
          bool recover = false);
// Says that the catalog cannot be loaded and why.
void PrintLoadFailure(const qrl2::TQrl2& table, const TConsole& console);

// Whether a rescue passed over damage or read more records than the head counts.
bool Rescued(const qrl2::TQrl2& table);
// After a rescue: how many records of how many were saved, and for each
// damaged stretch, between which rows of the output it lies (named by
// their first field's value, in UTF-8 through `charset` where there is one),
// its bytes and, where that is known, how many records it held, and how
// many it set aside in `setAsideIn` (none written where that is empty).
// Prints nothing for a whole catalog. Returns the exit code of the conversion.
int PrintRecovery(const qrl2::TQrl2& table, platform::TCharset* charset, const TConsole& console,
                  const std::string& setAsideIn = {});
// After a whole load: that the last records are empty records of zeros
// before a file end of zeros, where they are.
void PrintZeroTail(const qrl2::TQrl2& table, const TConsole& console);
// After a whole load: that whole records follow those the head counts and
// were left out, where they do. Returns the exit code that this gives: the
// conversion lost records.
int PrintUncounted(const qrl2::TQrl2& table, const TConsole& console);

// After a failure, what to do where the failure suggests a mistake: a
// --charset that names the encoding wanted out, not the catalog's page, or
// a page that cannot convert the catalog's first byte beyond ASCII.
void PrintHintFor(const std::exception& failure, const TConsole& console);
// Whether `charset` fails on the first byte beyond ASCII that a writing of
// `table` meets (its names first, with `header`). Looked for only after a
// failure.
bool FailsAtFirstBeyondAscii(const qrl2::TQrl2& table, bool header, platform::TCharset& charset);

// The text of a failure raised during a conversion.
const char* MessageOf(const std::exception& failure);

// Runs `convert`, reporting in one line any failure it raises.
template <typename TConvert>
int Guarded(const TConsole& console, TConvert convert) {
  try {
    return convert();
  } catch (const std::exception& failure) {
    console.Write("Database conversion error: ");
    console.Line(MessageOf(failure));
    PrintHintFor(failure, console);
    return kExitFailure;
  }
}

}  // namespace cvt2csv

#endif  // CVT2CSV_CVT2CSV_OUTCOMES_H_
