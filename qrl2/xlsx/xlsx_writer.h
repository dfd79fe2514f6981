// Writes a table as a workbook of one worksheet, through libxlsxwriter when
// the build has it.
#ifndef CVT2CSV_QRL2_XLSX_XLSX_WRITER_H_
#define CVT2CSV_QRL2_XLSX_XLSX_WRITER_H_

#include <string>

#include "qrl2/xlsx/xlsx_format.h"

namespace qrl2 {

class TQrl2;

// Whether this build writes workbooks.
bool CanWriteXlsx();

// Writes `table` to the named file, which appears whole or not at all; false
// when the file cannot be created (or this build writes no workbooks).
// Throws TWorksheetLimitError before anything is written when the table is
// more than a worksheet holds, and platform::TIoError,
// platform::TCharsetError and std::bad_alloc.
bool WriteXlsxTable(const TQrl2& table, const std::string& fileName, const TXlsxFormat& format);

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_XLSX_XLSX_WRITER_H_
