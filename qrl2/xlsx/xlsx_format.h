// How a table is saved as a workbook.
#ifndef CVT2CSV_QRL2_XLSX_XLSX_FORMAT_H_
#define CVT2CSV_QRL2_XLSX_XLSX_FORMAT_H_

#include <cstdint>
#include <string>

#include "platform/charset.h"

namespace qrl2 {

// A worksheet (and more for records past its rows), each with a bold,
// frozen header row with an autofilter over every record, every STRING value a text cell and a
// FLOAT value a number cell only where it shows as the same text, every cell at the top of its row.
struct TXlsxFormat {
  explicit TXlsxFormat(platform::TCharset& charset) : Charset(charset) {}

  // The catalog's code page, never null; a byte it cannot convert throws
  // platform::TCharsetError.
  platform::TCharset& Charset;
  bool Header = true;
  // The file's properties: a comment (UTF-8, any byte of it that starts no
  // character written as "?"), and when it was made, in seconds since 1970,
  // so that one catalog always gives the same bytes (0: now). Its title is
  // the table's name.
  std::string Comment;
  int64_t Created = 0;
  // Writing threads beside the caller's; -1: one for each further processor
  // the process may use. The bytes are the same for any number.
  int Helpers = -1;
};

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_XLSX_XLSX_FORMAT_H_
