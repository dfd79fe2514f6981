// Escapes one record value so that it stays on one line of the CSV output and
// can be read back exactly: a line break becomes backslash n, a backslash is
// doubled, and ";" or the output separator gets a backslash before it.
#ifndef CVT2CSV_QRL2_CSV_QRL2PARSECSV_H_
#define CVT2CSV_QRL2_CSV_QRL2PARSECSV_H_

#include <array>
#include <string>
#include <string_view>

#include "util/coding.h"

namespace qrl2 {

class TQrl2ParseCSV {
 public:
  TQrl2ParseCSV() : Separator(";") {}

  // Returns the escaped copy of `value`.
  std::string EscapeValue(std::string_view value) const;
  // The escaped form of `value`: `value` itself when nothing in it needs a
  // mark, otherwise the text built in `scratch`.
  std::string_view Escape(std::string_view value, std::string& scratch) const;
  // Writes the escaped form of `value` at `out`, which has room for
  // MaxEscapedSize(value.size()) bytes, and returns the end of what it wrote.
  char* EscapeTo(std::string_view value, char* out) const;
  // Every byte may take a mark, and bytes are stored a word at a time.
  static size_t MaxEscapedSize(size_t size) { return 2 * size + 8; }

  // Always marked, whatever the output separator: readers of older output expect it.
  std::string Separator;
  // The separator of the file being written; a one-byte one is marked too.
  std::string OutputSeparator;

 private:
  bool HasMarkedByte(std::string_view value) const;
  // The bytes that need a mark, worked out again only when a separator changed.
  void UpdateMarked() const {
    if (!MarkedValid_ || MarkedFor_[0] != MarkOf(Separator) ||
        MarkedFor_[1] != MarkOf(OutputSeparator))
      RebuildMarked();
  }
  // Only a one-byte separator is marked; CR stands in for one that is not.
  static char MarkOf(const std::string& separator) {
    return separator.size() == 1 ? separator[0] : '\r';
  }
  void RebuildMarked() const;
  // Whether a byte of `word` is marked; may say yes wrongly when a separator is
  // the zero byte, which pads a short word.
  bool WordHasMarkedByte(uint64_t word) const {
    uint64_t found = 0;
    for (unsigned char c : MarkedList_) found |= util::BytesEqualTo(word, c);
    return found != 0;
  }

  mutable std::array<bool, 256> Marked_ = {};
  mutable std::array<unsigned char, 5> MarkedList_ = {};
  mutable bool MarkedValid_ = false;
  mutable char MarkedFor_[2] = {'\0', '\0'};
};

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_CSV_QRL2PARSECSV_H_
