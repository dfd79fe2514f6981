// The outputs this program can write, as the front end offers them.
#ifndef CVT2CSV_QRL2_OUTPUT_TABLE_H_
#define CVT2CSV_QRL2_OUTPUT_TABLE_H_

#include <cstddef>
#include <memory>

#include "qrl2/output.h"
#include "util/span.h"

namespace qrl2 {

struct TOutputKind {
  const char* Name;  // What it writes, as in "Cannot write <Name> file.".
  // The option that picks it; null for the default output, which is written
  // unless another is picked.
  const char* Option;
  const char* Help;       // The option's help line.
  const char* Extension;  // Of a dropped catalog's output.
  bool Built;             // Whether this build writes it.
  bool Unicode;           // Holds Unicode text: its text is converted from a code page.
  bool ToStandardOutput;  // May be written to standard output.
  // Dropped catalogs take the first built one of these, in the table's order.
  bool ForDrops;
  const char* PartName;  // What a part of it is called, where it has parts.
  // Whether a rescue's records set aside go within it (a worksheet, a
  // table: the output writes them), rather than beside it in a file of
  // their own, written alike.
  bool SetAsideWithin;
  std::unique_ptr<TOutput> (*Make)(const TOutputSettings& settings);
};

// Every output, the default first.
using TOutputKinds = util::TSpan<TOutputKind>;
TOutputKinds OutputKinds();
const TOutputKind& DefaultOutput();

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_OUTPUT_TABLE_H_
