// Catalogs dropped on the program in the file manager, each converted to a
// workbook beside it.
#ifndef CVT2CSV_CVT2CSV_DROPPED_CATALOGS_H_
#define CVT2CSV_CVT2CSV_DROPPED_CATALOGS_H_

#include <string>

#include "cvt2csv/console.h"

namespace cvt2csv {

// Whether the arguments, after argv[0], are catalogs dropped on the program:
// every one an existing catalog file, and workbooks can be written.
bool AreDroppedCatalogs(int argc, const char* const* argv);

// A name for the workbook of `catalog`, beside it, that no file has yet:
// Name.xlsx, else Name (2).xlsx, and so on.
std::string FreeWorkbookName(const std::string& catalog);

// Converts each dropped catalog, printing each outcome, and never replaces a
// file; returns the exit code.
int ConvertDropped(int argc, const char* const* argv, const TConsole& console);

}  // namespace cvt2csv

#endif  // CVT2CSV_CVT2CSV_DROPPED_CATALOGS_H_
