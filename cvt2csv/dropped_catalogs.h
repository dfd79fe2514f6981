// Files dropped on the program in the file manager: each catalog converted
// to a workbook beside it, every other file left as it is.
#ifndef CVT2CSV_CVT2CSV_DROPPED_CATALOGS_H_
#define CVT2CSV_CVT2CSV_DROPPED_CATALOGS_H_

#include <string>

#include "cvt2csv/console.h"

namespace cvt2csv {

// A name in `folder` (ending in a separator, or empty) that no file has yet:
// Stem.ext, else Stem (2).ext, and so on.
std::string FreeName(const std::string& folder, const std::string& stem, const std::string& ext);

// Converts each dropped file, argv[1] on, printing each outcome; never
// replaces a file. A catalog becomes a workbook, or, when a worksheet cannot
// hold it or this build writes none, a UTF-8 CSV; it goes beside the catalog,
// or to the user's documents when that folder cannot take it. A damaged
// catalog is rescued into Stem (recovered).xlsx. Returns 1 when any file
// could not be converted, else the worst code of the others: 3 for a
// rescue, 0.
int ConvertDropped(int argc, const char* const* argv, const TConsole& console);

}  // namespace cvt2csv

#endif  // CVT2CSV_CVT2CSV_DROPPED_CATALOGS_H_
