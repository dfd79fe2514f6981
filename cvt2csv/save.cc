#include "cvt2csv/save.h"

#include "cvt2csv/outcomes.h"
#include "platform/files.h"
#include "util/text_file.h"

namespace cvt2csv {

bool Save(qrl2::TQrl2& table, const TSave& save) {
  switch (save.Kind) {
    case TOutputKind::Workbook: {
      qrl2::TXlsxFormat format{*save.Format.Charset};
      format.Header = save.Format.Header;
      format.Replace = save.Format.Replace;
      return table.SaveToXlsx(save.Output, format);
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

int Report(const qrl2::TQrl2& table, bool saved, const TSave& save, const TConsole& console) {
  if (!saved) {
    console.Line(save.Kind == TOutputKind::Workbook ? "Cannot write workbook file."
                                                    : "Cannot write CSV file.");
    if (!table.ErrorDetail().empty()) console.Line(table.ErrorDetail());
    const std::string_view why = qrl2::UserLineOf(table.Cause());
    if (!why.empty()) console.Line(why);
    return kExitFailure;
  }
  // What a rescue lost is told even with --quiet, as failures are, and so
  // is a tail of zeros.
  const int code = PrintRecovery(table, save.Shown, console);
  if (code == kExitSuccess && !save.Quiet) console.Line("Conversion complete.");
  PrintZeroTail(table, console);
  return code;
}

}  // namespace cvt2csv
