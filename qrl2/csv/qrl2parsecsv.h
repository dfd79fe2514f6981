// Escapes one record value so that it stays on one line of the CSV output and
// can be read back exactly: a line break becomes backslash n, a backslash is
// doubled, and ";" or the output separator gets a backslash before it.
#ifndef CVT2CSV_QRL2_CSV_QRL2PARSECSV_H_
#define CVT2CSV_QRL2_CSV_QRL2PARSECSV_H_

#include <string>
#include <string_view>

namespace qrl2 {

class TQrl2ParseCSV {
 public:
  TQrl2ParseCSV() : Separator(";") {}

  // Returns the escaped copy of `value`.
  std::string EscapeValue(std::string_view value) const;
  // Appends the escaped copy of `value` to `out`.
  void AppendEscaped(std::string_view value, std::string& out) const;

  // Always marked, whatever the output separator: readers of older output expect it.
  std::string Separator;
  // The separator of the file being written; a one-byte one is marked too.
  std::string OutputSeparator;
};

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_CSV_QRL2PARSECSV_H_
