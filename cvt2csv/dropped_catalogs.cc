#include "cvt2csv/dropped_catalogs.h"

#include <algorithm>
#include <memory>

#include "cvt2csv/code_page_choice.h"
#include "cvt2csv/options.h"
#include "cvt2csv/outcomes.h"
#include "cvt2csv/progress_line.h"
#include "cvt2csv/save.h"
#include "platform/charset.h"
#include "platform/files.h"
#include "qrl2/qrl2.h"
#include "util/progress.h"
#include "util/thousands.h"

namespace cvt2csv {
namespace {

// Where a dropped catalog's outputs go: beside it, unless its folder takes no
// new files (a disc, a read-only share) or is a temporary one, such as that
// of the copy the file manager makes of a file dragged out of a zip.
std::string OutputFolder(const std::string& catalogFolder, const TConsole& console) {
  const bool writable = platform::CanCreateFilesIn(catalogFolder);
  if (writable && !platform::IsTemporaryFolder(catalogFolder)) return catalogFolder;
  const std::string documents = platform::DocumentsFolder();
  if (documents.empty()) return catalogFolder;
  console.Line(writable
                   ? "The catalog is in a temporary folder, which may be emptied: the output "
                     "goes to " +
                         documents
                   : "The catalog's folder takes no new files: the output goes to " + documents);
  return documents;
}

// Writes `table`, read from `file`, as `save` says, telling how many records
// went where. The line that names the output comes once it is settled: not
// for a workbook that a worksheet cannot hold, which becomes a CSV file.
TSaved SaveTelling(const qrl2::TQrl2& table, const std::string& file, const TSave& save,
                   const TConsole& console) {
  TSaved saved = Save(table, save);
  if (saved.Status.Cause == qrl2::TErrorCause::WorksheetLimit) return saved;
  console.Line(file + " -> " + save.Target.Name);
  if (saved.Status.Ok()) console.Line(WrittenLine(table, saved, save));
  return saved;
}

// The output that dropped catalogs take: the first built one meant for them.
const qrl2::TOutputKind* DropOutput() {
  for (const qrl2::TOutputKind& kind : qrl2::OutputKinds()) {
    if (kind.ForDrops && kind.Built) return &kind;
  }
  return nullptr;
}

// Converts one dropped file; returns its exit code.
int ConvertOne(const std::string& file, const TConsole& console) {
  const std::string folder = platform::FolderOf(file);
  const std::string name = file.substr(folder.size());
  const size_t dot = name.rfind('.');
  std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  // A user who drops a damaged catalog wants what can be saved of it, and
  // sees how far a long one has come.
  util::TProgress progress;
  TProgressLine line(progress, console);
  qrl2::TQrl2 table;
  table.SetProgress(&progress);
  if (!table.LoadFromFile(file)) {
    // A file that cannot be read is told why, as the console tells it; a
    // file that was read and is none is left as it is.
    if (table.Cause() == qrl2::TErrorCause::NotACatalog) {
      console.Line(file + ": not a catalog; it is left as it is.");
      return kExitFailure;
    }
    if (!qrl2::OnlyRecordsDamaged(table.Cause()) || !table.LoadFromFile(file, true)) {
      console.Line(qrl2::UserLineOf(table.Status()));
      return kExitFailure;
    }
  }
  // Records the head does not count are read too.
  if (table.Recovery().Uncounted > 0) table.LoadFromFile(file, true);
  const bool rescued = Rescued(table);
  if (rescued) stem += " (recovered)";
  const std::string outputs = OutputFolder(folder, console);

  // No file is ever replaced, not even one that appears meanwhile; the user
  // sees how much of the catalog was saved.
  TSave save;
  save.Target.Replace = false;
  save.Settings.Input = file;
  save.Settings.Producer = kProducer;
  const TPageChoice page = ChoosePage(table);
  save.Settings.Charset = page.Charset.get();
  save.Shown = page.Charset.get();
  const std::string unsure = UnsurePageLine(page);
  if (const qrl2::TOutputKind* kind = DropOutput()) {
    save.Kind = kind;
    save.Target.Name = FreeName(outputs, stem, kind->Extension);
    line.Resume();
    const TSaved saved = SaveTelling(table, file, save, console);
    if (saved.Status.Cause != qrl2::TErrorCause::WorksheetLimit) {
      const int code = Report(table, saved, save, console);
      if (!unsure.empty()) console.Line(unsure);
      return code;
    }
    // No option can be added to a drop: the whole catalog goes to a CSV.
    console.Line(saved.Status.Detail);
    console.Line("A worksheet cannot hold this catalog: it is written as a CSV file instead.");
    // A double-click would make values that begin with "=" formulas.
    console.Line(
        "Open it with the spreadsheet's import of text files (in Excel: Data, From Text/CSV), "
        "not by a double-click, so that every value stays text.");
  }
  save.Kind = &qrl2::DefaultOutput();
  save.Target.Name = FreeName(outputs, stem, save.Kind->Extension);
  save.Settings.Rfc4180 = true;
  save.Settings.Bom = true;
  save.Settings.Separator = std::string(1, qrl2::SeparatorFor(true));
  line.Resume();
  const TSaved saved = SaveTelling(table, file, save, console);
  const int code = Report(table, saved, save, console);
  if (!unsure.empty()) console.Line(unsure);
  return code;
}

}  // namespace

std::string FreeName(const std::string& folder, const std::string& stem, const std::string& ext) {
  std::string name = folder + stem + ext;
  for (int n = 2; platform::FileExists(name); ++n) {
    name = folder + stem + " (" + std::to_string(n) + ")" + ext;
  }
  return name;
}

int ConvertDropped(int argc, const char* const* argv, const TConsole& console) {
  PrintBanner(console);
  int code = kExitSuccess;
  bool failed = false;
  for (int i = 1; i < argc; ++i) {
    const int result = Guarded(console, [&] { return ConvertOne(argv[i], console); });
    failed = failed || result == kExitFailure;
    code = std::max(code, result);
    console.Line("");
  }
  return failed ? kExitFailure : code;
}

}  // namespace cvt2csv
