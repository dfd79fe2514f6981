// Escapes one record value so that it stays on one line of the CSV output and
// can be read back exactly: a line break becomes backslash n, a backslash is
// doubled, and ";" or the output separator gets a backslash before it.
#ifndef CVT2CSV_QRL2_CSV_ESCAPER_H_
#define CVT2CSV_QRL2_CSV_ESCAPER_H_

#include <string>
#include <string_view>

#include "qrl2/csv/mark_scan.h"

namespace qrl2 {

class TQrl2ParseCSV {
 public:
  // The bytes that take a mark for one output separator, worked out once: CR,
  // LF, the backslash, `Separator` and the output separator, each separator
  // only when it is one byte.
  class TMarks {
   public:
    TMarks(std::string_view separator, std::string_view outputSeparator);
    bool Has(unsigned char c) const { return Set_.Has(c); }
    const TMarkSet& Set() const { return Set_; }

   private:
    TMarkSet Set_;
  };

  TQrl2ParseCSV() : Separator(";") {}

  // The escaped copy of `value`; `outputSeparator`, when one byte, is marked too.
  std::string EscapeValue(std::string_view value, std::string_view outputSeparator = {}) const;

  // Writes the escaped form of `value` at `out`, which has room for
  // MaxEscapedSize(value.size()) bytes, and returns the end of what it wrote.
  // Always inlined: for the many values without a mark, the look is the copy
  // and costs less than a call.
  __attribute__((always_inline)) static char* EscapeTo(std::string_view value, char* out,
                                                       const TMarks& marks) {
    const char* const begin = value.data();
    return marks.Set().CopyMarked(begin, begin + value.size(), out,
                                  [begin](const char* at, char* to) {
                                    const char c = *at;
                                    if (c == '\n' && at != begin && at[-1] == '\r') {
                                      return to;  // A CR LF pair gives one mark, its CR's.
                                    }
                                    *to++ = '\\';
                                    *to++ = c == '\r' || c == '\n' ? 'n' : c;
                                    return to;
                                  });
  }
  static size_t MaxEscapedSize(size_t size) { return 2 * size; }

  // Marked whatever the output separator, so that a reader that splits
  // lines at this separator, not knowing which one the output used, still
  // finds every value whole.
  std::string Separator;
};

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_CSV_ESCAPER_H_
