// One way of writing a table out, and the one home of the rule that every
// output follows: made beside its target under a temporary name, checked,
// and given the target's name only once whole; removed on a failure or a
// stop. An output that adds to an existing file does so in place, in one
// transaction that a failure or a stop undoes.
#ifndef CVT2CSV_QRL2_OUTPUT_H_
#define CVT2CSV_QRL2_OUTPUT_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/charset.h"
#include "platform/files.h"
#include "qrl2/error.h"

namespace qrl2 {

class TQrl2;

// What a run asks of its output; each output takes what applies to it into
// its own settings.
struct TOutputSettings {
  std::string Input;     // The catalog's name, which a workbook's properties name.
  std::string Producer;  // The program and its version, for the same.
  bool Header = true;
  // Converts names and values to UTF-8; null leaves a CSV's bytes as they
  // are. Outputs that hold Unicode text are always given one.
  platform::TCharset* Charset = nullptr;
  bool Rfc4180 = false;   // CSV: quoted where needed, instead of backslash escapes.
  bool Bom = false;       // CSV: a UTF-8 byte-order mark first; with a Charset only.
  std::string Separator;  // CSV: empty for the dialect's own.
  // Database: a table of the catalog's name is replaced, and a file that is
  // not a database is replaced whole; without, both are refused.
  bool ReplaceTable = false;
};

// Where the output is written.
struct TOutputTarget {
  std::string Name;
  bool Replace = true;          // Without, a file of that name is never replaced.
  bool StandardOutput = false;  // To standard output instead, for an output written as a stream.
};

// The file an output writes, made by WriteOutput: a staged regular file for
// an output that a library writes by name, an open stream (a staged file,
// a device or standard output) otherwise, and neither for an output that
// writes into the existing target in place.
struct TOutputPlace {
  // The name it takes, beside which a library may stage its own files; the
  // file an output in place opens.
  std::string TargetName;
  std::unique_ptr<platform::TStagedFile> Staged;
  std::unique_ptr<platform::TOutputFile> Stream;
};

// What names the place of a rescue's records set aside, after the name of
// the output's file, worksheet or table.
constexpr std::string_view kSetAsideSuffix = " (unsure)";

// How many parts (a workbook's worksheets) an output made of the table, and
// where it put the records.
struct TParts {
  size_t Count = 1;
  size_t RecordsInEach = 0;  // In each part but the last.
  std::string Table;         // The table that holds the records, for an output of tables.
  // The worksheet or table that holds a rescue's records set aside, where
  // the output wrote them within.
  std::string SetAside;
  // Lines told after the outcome, in the user's words: what the output made
  // of a field (a database's column of text), names and values shown safely.
  std::vector<std::string> Notes;
  // Values longer than a printed cell of the output shows, which a CSV holds whole.
  size_t CutOnPaper = 0;
};

// Made for one save. WriteOutput calls Begin, Write and Finish in turn; at
// the first status that is not Ok, or a throw, it calls Abandon and removes
// what it staged. An output in place writes within one transaction, which
// Finish commits and Abandon, or the file's own journal after a stop, undoes. A refusal (a table
// more than the output holds) is a status; a failure to write, or of memory, is thrown
// (platform::TIoError carries the system's error number).
class TOutput {
 public:
  virtual ~TOutput() = default;
  // Whether a library writes the file by its name (Staged), rather than the
  // output through a stream (Stream).
  virtual bool ByName() const { return false; }
  // Whether it writes into the existing file `target` in place, rather than
  // making a whole new file that replaces it.
  virtual bool InPlace(const std::string& /*target*/) const { return false; }
  // Takes the place it writes in.
  virtual TStatus Begin(TOutputPlace& place, const TQrl2& table) = 0;
  virtual TStatus Write(const TQrl2& table) = 0;
  // Ends what was written and checks it; a stream is closed here.
  virtual TStatus Finish() = 0;
  // Lets go of the place, writing nothing more, after a failure.
  virtual void Abandon() {}
  virtual TParts Parts() const { return {}; }
};

// Writes `table` through `output` to `target`, which appears whole or not at all.
TStatus WriteOutput(const TQrl2& table, const TOutputTarget& target, TOutput& output);

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_OUTPUT_H_
