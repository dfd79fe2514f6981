// Writing a conversion's table and telling how it went, the same for a
// command line's output and for each catalog dropped on the program.
#ifndef CVT2CSV_CVT2CSV_SAVE_H_
#define CVT2CSV_CVT2CSV_SAVE_H_

#include <string>

#include "cvt2csv/console.h"
#include "platform/charset.h"
#include "qrl2/csv/csv_format.h"
#include "qrl2/qrl2.h"

namespace cvt2csv {

enum class TOutputKind { Csv, Workbook, Database, StandardOutput };

// Where and how a table is written.
struct TSave {
  TOutputKind Kind = TOutputKind::Csv;
  std::string Output;  // The file's name; none for standard output.
  std::string Input;   // The catalog's, which a workbook's properties name.
  std::string Separator = std::string(1, qrl2::SeparatorFor(false));  // A CSV's.
  // Header, Charset and Replace serve every kind of output (a database has
  // no header row); a workbook's and a database's Charset is never null.
  // Rfc4180 and Bom are a CSV's.
  qrl2::TCsvFormat Format;
  bool Quiet = false;                   // No "Conversion complete." line.
  platform::TCharset* Shown = nullptr;  // How a rescue's lines show values; null: as they are.
};

// Writes `table` as `save` says; false, with the table's cause, when it
// cannot. Throws what the writers throw.
bool Save(qrl2::TQrl2& table, const TSave& save);

// How many worksheets `save` makes of `table`: 1 for any output but a workbook.
size_t WorksheetsOf(const qrl2::TQrl2& table, const TSave& save);

// Tells how a save went: the failure and why, or what a rescue lost, or
// "Conversion complete."; returns the conversion's exit code.
int Report(const qrl2::TQrl2& table, bool saved, const TSave& save, const TConsole& console);

}  // namespace cvt2csv

#endif  // CVT2CSV_CVT2CSV_SAVE_H_
