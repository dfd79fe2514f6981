// Writing a conversion's table and telling how it went, the same for a
// command line's output and for each catalog dropped on the program.
#ifndef CVT2CSV_CVT2CSV_SAVE_H_
#define CVT2CSV_CVT2CSV_SAVE_H_

#include "cvt2csv/console.h"
#include "platform/charset.h"
#include "qrl2/output.h"
#include "qrl2/output_table.h"
#include "qrl2/qrl2.h"

namespace cvt2csv {

// The program and its version, as an output names its maker.
constexpr char kProducer[] = "cvt2csv " CVT2CSV_VERSION;

// Where and how a table is written.
struct TSave {
  const qrl2::TOutputKind* Kind = &qrl2::DefaultOutput();
  qrl2::TOutputTarget Target;
  // An output that holds Unicode text is always given a Charset.
  qrl2::TOutputSettings Settings;
  bool Quiet = false;                   // No "Conversion complete." line, and no summary.
  bool Summary = false;                 // A line after the outcome that says what went where.
  platform::TCharset* Shown = nullptr;  // How a rescue's lines show values; null: as they are.
};

// How a save went, and what it made.
struct TSaved {
  qrl2::TStatus Status;
  qrl2::TParts Parts;
  // Where a rescue's records set aside went: a file beside the output, a
  // worksheet or a table within it; empty where none was written.
  std::string SetAsideIn;
};

// "out (unsure).csv" for "out.csv": the file beside an output that holds a
// rescue's records set aside.
std::string UnsureName(const std::string& output);

// Writes `table` as `save` says, and the records a rescue set aside within
// the output or in a file beside it, written right after it, alike.
// Throws what the outputs throw.
TSaved Save(const qrl2::TQrl2& table, const TSave& save);

// "1,234 records went into catalog.xlsx (2 worksheets).", or into table
// "Movies" of a database: what a save that went well wrote, and where.
std::string WrittenLine(const qrl2::TQrl2& table, const TSaved& saved, const TSave& save);

// Tells how a save went: the failure and why, or what a rescue lost, or
// "Conversion complete.", and with Summary what went where; returns the
// conversion's exit code.
int Report(const qrl2::TQrl2& table, const TSaved& saved, const TSave& save,
           const TConsole& console);

}  // namespace cvt2csv

#endif  // CVT2CSV_CVT2CSV_SAVE_H_
