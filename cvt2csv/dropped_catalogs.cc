#include "cvt2csv/dropped_catalogs.h"

#include <memory>

#include "cvt2csv/options.h"
#include "cvt2csv/outcomes.h"
#include "platform/charset.h"
#include "platform/files.h"
#include "platform/system.h"
#include "qrl2/qrl2.h"

namespace cvt2csv {

std::string FreeWorkbookName(const std::string& catalog) {
  const size_t folder = catalog.find_last_of(platform::kWindows ? "\\/" : "/");
  const size_t dot = catalog.rfind('.');
  const bool extension =
      dot != std::string::npos && (folder == std::string::npos || dot > folder + 1);
  const std::string stem = extension ? catalog.substr(0, dot) : catalog;
  std::string name = stem + ".xlsx";
  for (int n = 2; platform::FileExists(name); ++n)
    name = stem + " (" + std::to_string(n) + ").xlsx";
  return name;
}

int ConvertDropped(int argc, const char* const* argv, const TConsole& console) {
  PrintBanner(console);
  std::unique_ptr<platform::TCharset> charset = platform::TCharset::Open(kCatalogCodePage);
  int code = kExitSuccess;
  for (int i = 1; i < argc; ++i) {
    const int result = Guarded(console, [&] {
      const std::string catalog = argv[i];
      const std::string workbook = FreeWorkbookName(catalog);
      console.Line(catalog + " -> " + workbook);
      qrl2::TQrl2 table;
      if (!Load(table, catalog, console)) return kExitFailure;
      if (!table.SaveToXlsx(workbook, {*charset, true, false})) {
        console.Line("Cannot write workbook file.");
        return kExitFailure;
      }
      console.Line("Conversion complete.");
      return kExitSuccess;
    });
    if (result != kExitSuccess) code = result;
    console.Line("");
  }
  return code;
}

bool AreDroppedCatalogs(int argc, const char* const* argv) {
  if (argc < 2 || !qrl2::TQrl2::CanSaveToXlsx()) return false;
  for (int i = 1; i < argc; ++i) {
    if (!platform::FileStartsWith(argv[i], "QRL")) return false;
  }
  return true;
}

}  // namespace cvt2csv
