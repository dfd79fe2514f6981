// The lines that tell how a conversion went: the banner, a refused catalog
// and why, and a failure raised on the way.
#ifndef CVT2CSV_CVT2CSV_OUTCOMES_H_
#define CVT2CSV_CVT2CSV_OUTCOMES_H_

#include <exception>
#include <string>

#include "cvt2csv/console.h"
#include "qrl2/qrl2.h"

namespace cvt2csv {

// Exit codes: done, failed, and a command line or setting refused.
constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

void PrintBanner(const TConsole& console);

// Loads the catalog, or says that it cannot and why.
bool Load(qrl2::TQrl2& table, const std::string& name, const TConsole& console);

// Says that the output cannot be written, in a line that names the kind of
// file ("CSV", "workbook"), and why where that is known.
void PrintCannotWrite(const std::string& kind, const std::string& name, const TConsole& console);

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
    return kExitFailure;
  }
}

}  // namespace cvt2csv

#endif  // CVT2CSV_CVT2CSV_OUTCOMES_H_
