// RFC 4180 quoting, as spreadsheets and most CSV readers expect it: a field that
// holds the separator, a double quote, CR or LF is put in double quotes, with
// each inner double quote doubled; line breaks stay as they are.
#ifndef CVT2CSV_QRL2_CSV_RFC4180_QUOTER_H_
#define CVT2CSV_QRL2_CSV_RFC4180_QUOTER_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "qrl2/csv/mark_scan.h"

namespace qrl2 {

class TRfc4180Quoter {
 public:
  explicit TRfc4180Quoter(std::string separator);

  // Writes `value` at `out`, in quotes where needed, and returns the end of
  // what it wrote; `out` has room for MaxQuotedSize(value.size()) bytes.
  char* QuoteTo(std::string_view value, char* out) const;
  static size_t MaxQuotedSize(size_t size) { return 2 * size + 2; }
  // The same, as a string.
  std::string Quoted(std::string_view value) const;

 private:
  std::string Separator_;
  TMarkSet Quoted_;  // A double quote, CR, LF and a one-byte separator.
  TMarkSet Quote_;   // The double quote alone, which is doubled.
};

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_CSV_RFC4180_QUOTER_H_
