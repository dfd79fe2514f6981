#include "cvt2csv/save.h"

#include <string>
#include <string_view>

#include "cvt2csv/outcomes.h"
#include "platform/files.h"
#include "qrl2/xlsx/cell_rules.h"
#include "util/text_file.h"
#include "util/thousands.h"

namespace cvt2csv {
bool Save(qrl2::TQrl2& table, const TSave& save) {
  switch (save.Kind) {
    case TOutputKind::Workbook: {
      qrl2::TXlsxFormat format{*save.Format.Charset};
      format.Header = save.Format.Header;
      format.Replace = save.Format.Replace;
      // The catalog's name without its folder, which a shared workbook must
      // not carry; its time, so that one catalog always gives the same bytes.
      const std::string name = save.Input.substr(platform::FolderOf(save.Input).size());
      format.Comment = "Converted from " + name + " by cvt2csv " CVT2CSV_VERSION;
      format.Created = platform::ModificationTime(save.Input);
      return table.SaveToXlsx(save.Output, format);
    }
    case TOutputKind::Database: {
      qrl2::TSqliteFormat format{*save.Format.Charset};
      format.Replace = save.Format.Replace;
      return table.SaveToSqlite(save.Output, format);
    }
    case TOutputKind::StandardOutput: {
      table.SetSeparator(save.Separator);
      util::TTextFile out(platform::StandardOutput());
      table.WriteCSV(out, save.Format);
      out.Close();
      return true;
    }
    case TOutputKind::Csv:
      break;
  }
  table.SetSeparator(save.Separator);
  return table.SaveToCSV(save.Output, save.Format);
}

size_t WorksheetsOf(const qrl2::TQrl2& table, const TSave& save) {
  return save.Kind == TOutputKind::Workbook ? table.WorkbookSheets(save.Format.Header) : 1;
}

int Report(const qrl2::TQrl2& table, bool saved, const TSave& save, const TConsole& console) {
  if (!saved) {
    console.Line(save.Kind == TOutputKind::Workbook   ? "Cannot write workbook file."
                 : save.Kind == TOutputKind::Database ? "Cannot write database file."
                                                      : "Cannot write CSV file.");
    if (!table.ErrorDetail().empty()) console.Line(table.ErrorDetail());
    const std::string_view why = qrl2::UserLineOf(table.Cause());
    if (!why.empty()) console.Line(why);
    return kExitFailure;
  }
  // What a rescue lost is told even with --quiet, as failures are, and so
  // is a tail of zeros.
  const int code = PrintRecovery(table, save.Shown, console);
  const size_t sheets = WorksheetsOf(table, save);
  if (sheets > 1 && !save.Quiet) {
    console.Line("The workbook holds " + std::to_string(sheets) + " worksheets, " +
                 util::Thousands(qrl2::xlsx::RecordsPerSheet(save.Format.Header)) +
                 " records in each but the last.");
  }
  if (code == kExitSuccess && !save.Quiet) console.Line("Conversion complete.");
  PrintZeroTail(table, console);
  return code;
}

}  // namespace cvt2csv
