#include "qrl2/xlsx/xlsx_writer.h"

#include <charconv>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/files.h"
#include "qrl2/qrl2.h"
#include "qrl2/xlsx/cell_rules.h"

#ifdef CVT2CSV_WITH_XLSX
#include <xlsxwriter.h>

namespace qrl2 {
namespace {

// Frees a workbook that was not closed, writing nothing.
struct TWorkbookFree {
  void operator()(lxw_workbook* workbook) const { lxw_workbook_free(workbook); }
};

void Check(lxw_error error) {
  if (error != LXW_NO_ERROR) throw platform::TIoError(lxw_strerror(error));
}

// Converts the catalog's text to UTF-8 that reads back as itself in a cell.
class TCellText {
 public:
  explicit TCellText(platform::TCharset& charset) : Charset_(charset) {}

  template <typename TWhere>
  const std::string& Of(std::string_view bytes, TWhere where) {
    Charset_.ToUtf8OrThrow(bytes, Utf8_, where);
    Text_ = xlsx::KeepLiteralEscapes(Utf8_);
    return Text_;
  }
  // The length of the last text before its escapes were kept, as a cell counts it.
  size_t Characters() const { return xlsx::Utf16Length(Utf8_); }

 private:
  platform::TCharset& Charset_;
  std::string Utf8_;
  std::string Text_;
};

}  // namespace

bool CanWriteXlsx() { return true; }

bool WriteXlsxTable(const TQrl2& table, const std::string& fileName, const TXlsxFormat& format) {
  const TKStringList& names = table.FieldNames();
  const TKBaseList& records = table.Records();
  const int32_t fields = names.Count();
  const int32_t recordCount = records.Count();
  const bool header = format.Header && fields > 0;
  const size_t firstRow = header ? 1 : 0;
  if (firstRow + static_cast<size_t>(recordCount) > xlsx::kMaxRows) {
    throw TWorksheetLimitError("Record " + std::to_string(xlsx::kMaxRows - firstRow + 1) +
                               ": more records than a worksheet holds");
  }
  if (!format.Replace && platform::FileExists(fileName)) return false;
  std::unique_ptr<platform::TStagedFile> staged = platform::StageFile(fileName, format.Replace);
  if (!staged) return false;
  // Rows go straight to a temporary file in the output's folder, so memory
  // stays flat however large the table.
  std::string folder = staged->Folder();
  lxw_workbook_options options = {};
  options.constant_memory = LXW_TRUE;
  options.tmpdir = folder.empty() ? nullptr : folder.data();
  std::unique_ptr<lxw_workbook, TWorkbookFree> workbook(
      workbook_new_opt(staged->Path().c_str(), &options));
  if (!workbook) throw std::bad_alloc();

  TCellText text(format.Charset);
  const std::string& sheetName =
      text.Of(table.TableName(), [] { return std::string("Table name"); });
  lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), xlsx::SheetName(sheetName).c_str());
  if (sheet == nullptr) throw std::bad_alloc();

  if (header) {
    lxw_format* bold = workbook_add_format(workbook.get());
    if (bold == nullptr) throw std::bad_alloc();
    format_set_bold(bold);
    for (int32_t j = 0; j < fields; ++j) {
      const std::string& name =
          text.Of(names.View(j), [j] { return "Field name " + std::to_string(j + 1); });
      Check(worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(j), name.c_str(), bold));
    }
    worksheet_freeze_panes(sheet, 1, 0);
    Check(worksheet_autofilter(sheet, 0, 0, 0, static_cast<lxw_col_t>(fields - 1)));
  }

  std::vector<bool> isFloat;
  for (int32_t j = 0; j < fields; ++j) isFloat.push_back(table.FieldTypes().View(j) == "FLOAT");
  for (int32_t r = 0; r < recordCount; ++r) {
    const TKStringList& values = *records.Get(r);
    const auto row = static_cast<lxw_row_t>(firstRow + static_cast<size_t>(r));
    for (int32_t j = 0; j < fields; ++j) {
      const std::string_view value = values.View(j);
      const auto column = static_cast<lxw_col_t>(j);
      double number = 0;
      if (isFloat[static_cast<size_t>(j)] && xlsx::IsPlainNumber(value) &&
          std::from_chars(value.data(), value.data() + value.size(), number).ec == std::errc()) {
        Check(worksheet_write_number(sheet, row, column, number, nullptr));
        continue;
      }
      auto where = [&] {
        return "Record " + std::to_string(r + 1) + ", field " + std::string(names.View(j));
      };
      const std::string& cell = text.Of(value, where);
      if (text.Characters() > xlsx::kMaxCellCharacters) {
        throw TWorksheetLimitError(where() + ": " + std::to_string(text.Characters()) +
                                   " characters, more than a worksheet cell holds");
      }
      if (!cell.empty()) Check(worksheet_write_string(sheet, row, column, cell.c_str(), nullptr));
    }
  }

  Check(workbook_close(workbook.release()));
  staged->Commit();
  return true;
}

}  // namespace qrl2

#else  // Built without the library.

namespace qrl2 {

bool CanWriteXlsx() { return false; }

bool WriteXlsxTable(const TQrl2& /*table*/, const std::string& /*fileName*/,
                    const TXlsxFormat& /*format*/) {
  return false;
}

}  // namespace qrl2

#endif
