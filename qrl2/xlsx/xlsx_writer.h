// Writes a table as a workbook, through libxlsxwriter when the build has it.
#ifndef CVT2CSV_QRL2_XLSX_XLSX_WRITER_H_
#define CVT2CSV_QRL2_XLSX_XLSX_WRITER_H_

#include <string>

#include "qrl2/xlsx/xlsx_format.h"

namespace qrl2 {

class TQrl2;

// Whether this build writes workbooks.
bool CanWriteXlsx();

enum class TXlsxWrite {
  Written,
  CannotCreate,  // The file cannot be made (or this build writes no workbooks).
  DoesNotFit,    // A value or the fields are more than a worksheet holds.
};

// Writes `table` to the named file, which appears whole or not at all. When
// it does not fit, nothing is written and `limit` names the record and the
// field beyond the limit, and the limit. Throws platform::TIoError,
// platform::TCharsetError and std::bad_alloc.
TXlsxWrite WriteXlsxTable(const TQrl2& table, const std::string& fileName,
                          const TXlsxFormat& format, std::string& limit);

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_XLSX_XLSX_WRITER_H_
