#include "qrl2/xlsx/xlsx_writer.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/process.h"
#include "qrl2/qrl2.h"
#include "qrl2/value_place.h"
#include "qrl2/xlsx/cell_rules.h"
#include "qrl2/xlsx/workbook_check.h"
#include "util/progress.h"
#include "util/shown_text.h"
#include "util/thousands.h"

#ifdef CVT2CSV_WITH_XLSX
#include <xlsxwriter.h>

namespace qrl2 {
namespace {

// A value or a number of records beyond what a worksheet holds, found deep
// in the writing; what() names the record and the field. It leaves this
// file only as WriteXlsxTable's answer.
class TWorksheetLimitError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Frees a workbook that was not closed, writing nothing.
struct TWorkbookFree {
  void operator()(lxw_workbook* workbook) const { lxw_workbook_free(workbook); }
};

// The library's failures as the program's: memory, the system's refusal of
// a file operation with the system's own reason, or the library's text.
void Check(lxw_error error) {
  switch (error) {
    case LXW_NO_ERROR:
      return;
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
      throw std::bad_alloc();
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_FILE_ADD:
      throw platform::TIoError(platform::LastFailureText());
    default:
      throw platform::TIoError(lxw_strerror(error));
  }
}

// The sheet's rows go to a temporary file of the library's, which ignores
// failed writes to it: they are found here, before the workbook is made.
void CheckRowsFile(FILE* rows) {
  if (rows == nullptr) return;
  platform::ClearLastFailure();
  if (std::fflush(rows) == 0 && std::ferror(rows) == 0) return;
  // An earlier write failed and its bytes are gone: one more tells why.
  if (std::fputc(' ', rows) == EOF || std::fflush(rows) != 0) {
    throw platform::TIoError(platform::LastFailureText());
  }
  // The cause has passed: the rows are cut all the same, as by a device error.
  platform::ClearLastFailure();
  throw platform::TIoError(platform::LastFailureText());
}

// Converts the catalog's text to UTF-8 that reads back as itself in a cell.
class TCellText {
 public:
  explicit TCellText(platform::TCharset& charset) : Charset_(charset) {}

  // The cell's text: line breaks in the workbook's form, and literal "_x"
  // escapes kept as text.
  template <typename TWhere>
  const std::string& Of(std::string_view bytes, TWhere where) {
    // The library takes C strings: text left as it is is copied, converted
    // text is made in place.
    const std::string_view text = Charset_.ToUtf8OrThrow(bytes, Utf8_, where);
    if (text.data() != Utf8_.data()) Utf8_.assign(text.data(), text.size());
    if (Utf8_.find('\r') != std::string::npos) Utf8_ = xlsx::WithWorkbookLineBreaks(Utf8_);
    if (Utf8_.find("_x") == std::string::npos) return Utf8_;
    Text_ = xlsx::KeepLiteralEscapes(Utf8_);
    return Text_;
  }
  // How wide the last text shows, whether it breaks into lines, and the
  // lines it shows in a column of the widest width.
  size_t Width() const { return xlsx::DisplayWidth(Utf8_); }
  bool HasLineBreak() const { return Utf8_.find('\n') != std::string::npos; }
  size_t Lines() const { return xlsx::LineCount(Utf8_, xlsx::kWidestOneLine); }
  // Refuses the last text when a cell cannot hold it: more characters than a
  // cell shows, or, once its escapes are kept, than the library writes.
  template <typename TWhere>
  void CheckLength(TWhere where) const {
    const size_t shown = xlsx::Utf16Length(Utf8_);
    if (shown > xlsx::kMaxCellCharacters) {
      throw TWorksheetLimitError(where() + ": " + util::Thousands(shown) +
                                 " characters, more than a worksheet cell holds (" +
                                 util::Thousands(xlsx::kMaxCellCharacters) + ")");
    }
    if (Utf8_.find("_x") != std::string::npos &&
        xlsx::CodePoints(Text_) > xlsx::kMaxCellCharacters) {
      throw TWorksheetLimitError(where() + ": " + util::Thousands(shown) +
                                 " characters, which the workbook writer cannot hold in a cell"
                                 " once its \"_x\" sequences are kept as text");
    }
  }

 private:
  platform::TCharset& Charset_;
  std::string Utf8_;
  std::string Text_;
};

// The sheet's formats, each made once and shared, and its columns' widths.
class TLook {
 public:
  TLook(lxw_workbook* workbook, int32_t fields)
      : Workbook_(workbook), Widest_(static_cast<size_t>(fields), 0) {}

  lxw_format* Bold() {
    return Made(Bold_, [](lxw_format* f) { format_set_bold(f); });
  }
  // Every cell of a record stands at the top of its row, so that a row made
  // tall by a wrapped note reads as one record: a spreadsheet would put the
  // others at the bottom, level with the next record's.
  lxw_format* Top() {
    return Made(Top_, [](lxw_format* f) { format_set_align(f, LXW_ALIGN_VERTICAL_TOP); });
  }
  // Text that wraps in its cell, from the top; its row is as tall as its lines.
  lxw_format* Wrapped() {
    return Made(Wrapped_, [](lxw_format* f) {
      format_set_text_wrap(f);
      format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
    });
  }
  // Whether a FLOAT value is a number cell, and the format under which it
  // shows as its text in `shown`.
  bool IsNumber(std::string_view value, lxw_format*& shown) {
    const std::string code = xlsx::NumberFormatFor(value);
    if (code.empty()) return false;
    if (code == xlsx::kGeneral) {
      shown = Top();
      return true;
    }
    // The negative form spelled out, so that every reader shows a plain minus.
    shown = Made(Numbers_[code], [&code](lxw_format* f) {
      format_set_num_format(f, (code + ";-" + code).c_str());
      format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
    });
    return true;
  }
  void Widen(int32_t field, size_t width) {
    size_t& widest = Widest_[static_cast<size_t>(field)];
    if (width > widest) widest = width;
  }
  // Each column as wide as its content; printed landscape on the printer's
  // own paper, one page wide where that still reads, and otherwise with the
  // first column on every page, so that each page names its records.
  void SetColumns(lxw_worksheet* sheet) const {
    size_t total = 0;
    for (size_t j = 0; j < Widest_.size(); ++j) {
      const size_t width = xlsx::ColumnWidth(Widest_[j]);
      total += width;
      const auto column = static_cast<lxw_col_t>(j);
      Check(worksheet_set_column(sheet, column, column, static_cast<double>(width), nullptr));
    }
    worksheet_set_landscape(sheet);
    if (xlsx::FitsOnePageWide(total, Widest_.size())) {
      worksheet_fit_to_pages(sheet, 1, 0);
    } else {
      Check(worksheet_repeat_columns(sheet, 0, 0));
    }
  }

 private:
  template <typename TSetUp>
  lxw_format* Made(lxw_format*& format, TSetUp setUp) {
    if (format == nullptr) {
      format = workbook_add_format(Workbook_);
      if (format == nullptr) throw std::bad_alloc();
      setUp(format);
    }
    return format;
  }

  lxw_workbook* Workbook_;
  std::vector<size_t> Widest_;
  lxw_format* Bold_ = nullptr;
  lxw_format* Top_ = nullptr;
  lxw_format* Wrapped_ = nullptr;
  std::map<std::string, lxw_format*> Numbers_;
};

// WriteXlsxTable, but for a table that a worksheet cannot hold, which throws
// TWorksheetLimitError.
TXlsxWrite WriteWorkbook(const TQrl2& table, const std::string& fileName,
                         const TXlsxFormat& format) {
  const TKStringList& names = table.FieldNames();
  const TKBaseList& records = table.Records();
  const int32_t fields = names.Count();
  const int32_t recordCount = records.Count();
  const bool header = format.Header && fields > 0;
  const size_t firstRow = header ? 1 : 0;
  if (static_cast<size_t>(fields) > xlsx::kMaxColumns) {
    throw TWorksheetLimitError("Field " + std::to_string(xlsx::kMaxColumns + 1) +
                               ": more fields than a worksheet has columns (" +
                               util::Thousands(xlsx::kMaxColumns) + ")");
  }
  // Records past a worksheet's rows go on in further worksheets.
  const size_t perSheet = xlsx::RecordsPerSheet(header);
  const size_t sheets = table.WorkbookSheets(format.Header);
  if (!format.Replace && platform::FileExists(fileName)) return TXlsxWrite::CannotCreate;
  std::unique_ptr<platform::TStagedFile> staged = platform::StageFile(fileName, format.Replace);
  if (!staged) return TXlsxWrite::CannotCreate;
  // The library's own messages are not for the user: its failures become the
  // program's below.
  platform::TQuietErrorStream quiet;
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
  std::string title = text.Of(table.TableName(), [] { return std::string("Table name"); });
  std::vector<lxw_worksheet*> sheetList;
  {
    // Each sheet's rows file has a name from its making to its unlinking.
    platform::TInterruptsDeferred making;
    for (size_t s = 0; s < sheets; ++s) {
      lxw_worksheet* sheet =
          workbook_add_worksheet(workbook.get(), xlsx::SheetName(title, s + 1).c_str());
      if (sheet == nullptr) throw platform::TIoError(platform::LastFailureText());
      sheetList.push_back(sheet);
    }
  }
  // The properties copy the strings.
  std::string comment = format.Comment;
  lxw_doc_properties properties = {};
  properties.title = title.data();
  properties.comments = comment.empty() ? nullptr : comment.data();
  properties.created = static_cast<time_t>(format.Created);
  Check(workbook_set_properties(workbook.get(), &properties));

  TLook look(workbook.get(), fields);
  if (header) {
    std::vector<std::string> cells;
    for (int32_t j = 0; j < fields; ++j) {
      auto where = [j] { return FieldNamePlace(j); };
      cells.push_back(text.Of(names.View(j), where));
      text.CheckLength(where);
      look.Widen(j, text.Width());
    }
    for (size_t s = 0; s < sheets; ++s) {
      lxw_worksheet* sheet = sheetList[s];
      for (int32_t j = 0; j < fields; ++j) {
        Check(worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(j),
                                     cells[static_cast<size_t>(j)].c_str(), look.Bold()));
      }
      worksheet_freeze_panes(sheet, 1, 0);
      // The filter takes in every record of the sheet, for a spreadsheet to
      // sort and filter them all.
      const size_t held = std::min(perSheet, static_cast<size_t>(recordCount) - s * perSheet);
      Check(worksheet_autofilter(sheet, 0, 0, static_cast<lxw_row_t>(held),
                                 static_cast<lxw_col_t>(fields - 1)));
      Check(worksheet_repeat_rows(sheet, 0, 0));
    }
  }

  std::vector<bool> isFloat;
  for (int32_t j = 0; j < fields; ++j) isFloat.push_back(table.FieldTypes().View(j) == "FLOAT");
  util::TProgress* const progress = table.Progress();
  if (progress != nullptr) progress->Begin(util::TStage::Writing, recordCount);
  for (int32_t r = 0; r < recordCount; ++r) {
    if (progress != nullptr && r % 4096 == 0) progress->Reached(r);
    const TKStringList& values = *records.Get(r);
    lxw_worksheet* const sheet = sheetList[static_cast<size_t>(r) / perSheet];
    const auto row = static_cast<lxw_row_t>(firstRow + static_cast<size_t>(r) % perSheet);
    size_t lines = 1;
    for (int32_t j = 0; j < fields; ++j) {
      const std::string_view value = values.View(j);
      const auto column = static_cast<lxw_col_t>(j);
      if (isFloat[static_cast<size_t>(j)]) {
        double number = 0;
        lxw_format* shown = nullptr;
        if (look.IsNumber(value, shown) &&
            std::from_chars(value.data(), value.data() + value.size(), number).ec == std::errc()) {
          look.Widen(j, value.size());
          Check(worksheet_write_number(sheet, row, column, number, shown));
          continue;
        }
      }
      auto where = [&] {
        return ValuePlace(r + 1, util::ShownText(names.View(j), &format.Charset));
      };
      const std::string& cell = text.Of(value, where);
      if (cell.empty()) continue;
      text.CheckLength(where);
      const size_t width = text.Width();
      look.Widen(j, width);
      // Lines, and text wider than a column may be, wrap within the cell.
      const bool wraps = text.HasLineBreak() || width > xlsx::kWidestOneLine;
      if (wraps) lines = std::max(lines, text.Lines());
      Check(worksheet_write_string(sheet, row, column, cell.c_str(),
                                   wraps ? look.Wrapped() : look.Top()));
    }
    // A row is as tall as its wrapped lines, which not every reader works out.
    if (lines > 1) Check(worksheet_set_row(sheet, row, xlsx::RowHeight(lines), nullptr));
  }
  for (lxw_worksheet* sheet : sheetList) {
    look.SetColumns(sheet);
    CheckRowsFile(sheet->optimize_tmpfile);
  }
  platform::ClearLastFailure();
  if (progress != nullptr) progress->Begin(util::TStage::Packing);
  {
    // The library makes a temporary file for each part it zips, with a name
    // until it unlinks it: a stop waits for the zip, then removes it all.
    platform::TInterruptsDeferred zipping;
    Check(workbook_close(workbook.release()));
  }
  if (progress != nullptr) progress->Begin(util::TStage::Checking);
  // The library reports nothing part by part: the file takes its name only
  // once it reads back whole.
  std::unique_ptr<platform::TByteSource> written = platform::OpenInputFile(staged->Path());
  if (!written || !xlsx::IsWholeWorkbook(*written, sheets)) {
    throw platform::TIoError("The workbook did not read back whole");
  }
  written.reset();
  staged->Commit();
  return TXlsxWrite::Written;
}

}  // namespace

bool CanWriteXlsx() { return true; }

TXlsxWrite WriteXlsxTable(const TQrl2& table, const std::string& fileName,
                          const TXlsxFormat& format, std::string& limit) {
  try {
    return WriteWorkbook(table, fileName, format);
  } catch (const TWorksheetLimitError& error) {
    // The staged file went with the unwinding: nothing was written.
    limit = error.what();
    return TXlsxWrite::DoesNotFit;
  }
}

}  // namespace qrl2

#else  // Built without the library.

namespace qrl2 {

bool CanWriteXlsx() { return false; }

TXlsxWrite WriteXlsxTable(const TQrl2& /*table*/, const std::string& /*fileName*/,
                          const TXlsxFormat& /*format*/, std::string& /*limit*/) {
  return TXlsxWrite::CannotCreate;
}

}  // namespace qrl2

#endif
