// How a table is saved as delimited text.
#ifndef CVT2CSV_QRL2_CSV_CSV_FORMAT_H_
#define CVT2CSV_QRL2_CSV_CSV_FORMAT_H_

#include "platform/charset.h"

namespace qrl2 {

// The separator a dialect takes when none is given: ";" for the
// backslash-escaped one, "," for RFC 4180.
constexpr char SeparatorFor(bool rfc4180) { return rfc4180 ? ',' : ';'; }

// The default is the backslash-escaped dialect, with a header line, in the
// bytes of the database.
struct TCsvFormat {
  bool Rfc4180 = false;  // Fields in double quotes where needed, instead of backslash escapes.
  bool Header = true;
  // Converts names and values to UTF-8; a byte it cannot convert throws platform::TCharsetError.
  platform::TCharset* Charset = nullptr;
  bool Bom = false;  // A UTF-8 byte-order mark first, for spreadsheets; with a Charset only.
};

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_CSV_CSV_FORMAT_H_
