// How a table is saved as a workbook.
#ifndef CVT2CSV_QRL2_XLSX_XLSX_FORMAT_H_
#define CVT2CSV_QRL2_XLSX_XLSX_FORMAT_H_

#include "platform/charset.h"

namespace qrl2 {

// One worksheet, a bold, frozen header row with an autofilter, every STRING
// value a text cell and a FLOAT value a number cell only where it shows as
// the same text.
struct TXlsxFormat {
  // The catalog's code page, never null; a byte it cannot convert throws
  // platform::TCharsetError.
  platform::TCharset& Charset;
  bool Header = true;
  // Whether an existing file of that name is replaced; without, the save fails.
  bool Replace = true;
};

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_XLSX_XLSX_FORMAT_H_
