// The choices of how a table is saved: as delimited text, or as a workbook.
#ifndef CVT2CSV_QRL2_SAVE_FORMATS_H_
#define CVT2CSV_QRL2_SAVE_FORMATS_H_

#include <stdexcept>

#include "platform/charset.h"

namespace qrl2 {

// How SaveToCSV writes the table. The default is the backslash-escaped dialect,
// with a header line, in the bytes of the database.
struct TCsvFormat {
  bool Rfc4180 = false;  // Fields in double quotes where needed, instead of backslash escapes.
  bool Header = true;
  // Converts names and values to UTF-8; a byte it cannot convert throws platform::TCharsetError.
  platform::TCharset* Charset = nullptr;
  bool Bom = false;  // A UTF-8 byte-order mark first, for spreadsheets; with a Charset only.
};

// How SaveToXlsx writes the table: one worksheet, a bold, frozen header row
// with an autofilter, every STRING value a text cell and a FLOAT value a
// number cell only where it shows as the same text.
struct TXlsxFormat {
  bool Header = true;
  // The catalog's code page; a byte it cannot convert throws platform::TCharsetError.
  platform::TCharset* Charset = nullptr;
  // Whether an existing file of that name is replaced; without, the save fails.
  bool Replace = true;
};

// A value or a number of records beyond what a worksheet holds; what()
// names the record and the field.
class TWorksheetLimitError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_SAVE_FORMATS_H_
