// Escapes one record value so that it stays on one line of the CSV output and
// can be read back exactly: a line break becomes backslash n, a backslash is
// doubled, and ";" or the output separator gets a backslash before it.
#ifndef CVT2CSV_QRL2_CSV_QRL2PARSECSV_H_
#define CVT2CSV_QRL2_CSV_QRL2PARSECSV_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "util/coding.h"

namespace qrl2 {

class TQrl2ParseCSV {
 public:
  // The bytes that take a mark for one output separator, worked out once: CR,
  // LF, the backslash, `Separator` and the output separator, each separator
  // only when it is one byte.
  class TMarks {
   public:
    TMarks(std::string_view separator, std::string_view outputSeparator);
    bool Has(unsigned char c) const { return Marked_[c]; }
    // Whether a byte of `word` is marked. May say yes wrongly when a separator
    // is the zero byte, which pads a short word; the caller then looks closer.
    bool InWord(uint64_t word) const {
      uint64_t found = 0;
      for (unsigned char c : List_) found |= util::BytesEqualTo(word, c);
      return found != 0;
    }

   private:
    std::array<bool, 256> Marked_ = {};
    std::array<unsigned char, 5> List_ = {};
  };

  TQrl2ParseCSV() : Separator(";") {}

  // The escaped copy of `value`; `outputSeparator`, when one byte, is marked too.
  std::string EscapeValue(std::string_view value, std::string_view outputSeparator = {}) const;

  // Writes the escaped form of `value` at `out` and returns the end of what it
  // wrote. `out` must have room for MaxEscapedSize(value.size()) bytes: words
  // without a mark are copied 8 bytes at a time, so up to 8 bytes past the end
  // may be written too.
  static char* EscapeTo(std::string_view value, char* out, const TMarks& marks);
  static size_t MaxEscapedSize(size_t size) { return 2 * size + 8; }

  // Always marked, whatever the output separator: readers of older output expect it.
  std::string Separator;
};

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_CSV_QRL2PARSECSV_H_
