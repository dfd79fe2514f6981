#include "qrl2/xlsx/xlsx_writer.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/process.h"
#include "qrl2/number_form.h"
#include "qrl2/qrl2.h"
#include "qrl2/run_queue.h"
#include "qrl2/value_place.h"
#include "qrl2/xlsx/cell_rules.h"
#include "qrl2/xlsx/deflate_pieces.h"
#include "qrl2/xlsx/shared_strings.h"
#include "qrl2/xlsx/sheet_rows.h"
#include "qrl2/xlsx/workbook_check.h"
#include "qrl2/xlsx/workbook_zip.h"
#include "qrl2/xlsx/xml_text.h"
#include "util/progress.h"
#include "util/shown_text.h"
#include "util/thousands.h"
#include "util/worker_thread.h"

#ifdef CVT2CSV_WITH_XLSX
#include <xlsxwriter.h>

namespace qrl2 {
namespace {

using xlsx::TWorksheetLimitError;

// Compression takes most of the time, so every processor helps.
constexpr unsigned kMostHelpers = 15;

// The failure of a workbook whose zip, the library's or the program's, does
// not read back as written.
constexpr char kNotWhole[] = "The workbook did not read back whole";

// The table of shared strings: its part, written by the program beside the
// library's, and the namespace of its XML.
constexpr char kSharedStringsPart[] = "xl/sharedStrings.xml";
constexpr char kMainNamespace[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// Frees a workbook that was not closed, writing nothing.
struct TWorkbookFree {
  void operator()(lxw_workbook* workbook) const { lxw_workbook_free(workbook); }
};

// The library's failures as the program's: memory, the system's refusal of
// a file operation with the system's own reason, or the library's text.
void Check(lxw_error error, const platform::TLibraryCall& call) {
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
      throw platform::TIoError(call.Code());
    default:
      throw platform::TIoError(std::string("The workbook library failed: ") + lxw_strerror(error));
  }
}

// Makes one call of the library's, whose failure becomes the program's.
template <typename TCall>
void Call(TCall call) {
  const platform::TLibraryCall system;
  Check(call(), system);
}

// The sheet's header row goes to a temporary file of the library's, which
// ignores failed writes to it: they are found here, before the workbook is made.
void CheckRowsFile(FILE* rows) {
  if (rows == nullptr) return;
  if (std::fflush(rows) == 0 && std::ferror(rows) == 0) return;
  // An earlier write failed and its bytes are gone: one more tells why.
  const platform::TLibraryCall again;
  if (std::fputc(' ', rows) == EOF || std::fflush(rows) != 0)
    throw platform::TIoError(again.Code());
  // The cause has passed: the rows are cut all the same, as by a device error.
  throw platform::TIoError(platform::DeviceFailureCode());
}

// The workbook's cell formats, each made once; the rows written by the
// program use their style indexes.
class TLook {
 public:
  explicit TLook(lxw_workbook* workbook) : Workbook_(workbook) {}

  lxw_format* Bold() {
    return Made([](lxw_format* f) { format_set_bold(f); });
  }
  // Every cell of a record stands at the top of its row, so that a row made
  // tall by a wrapped note reads as one record: a spreadsheet would put the
  // others at the bottom, level with the next record's. Only the formats
  // the scan found are made, in the order of their first cells, so that
  // the styles are the same for one catalog on any number of threads.
  xlsx::TStyleIndexes Styles(const xlsx::TRowsScan& scan) {
    std::vector<std::pair<uint64_t, std::string>> used;
    for (const auto& [format, place] : scan.FirstUse) used.emplace_back(place, format);
    std::sort(used.begin(), used.end());
    xlsx::TStyleIndexes styles;
    for (const auto& [place, format] : used) {
      if (format == xlsx::TRowsScan::kTop) {
        styles.Top =
            Index(Made([](lxw_format* f) { format_set_align(f, LXW_ALIGN_VERTICAL_TOP); }));
      } else if (format == xlsx::TRowsScan::kWrapped) {
        // Text that wraps in its cell, from the top; its row is as tall as its lines.
        styles.Wrapped = Index(Made([](lxw_format* f) {
          format_set_text_wrap(f);
          format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
        }));
      } else {
        // A FLOAT value that is a number shows as its text: the negative
        // form spelled out, so that every reader shows a plain minus.
        styles.Numbers[format] = Index(Made([&code = format](lxw_format* f) {
          format_set_num_format(f, (code + ";-" + code).c_str());
          format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
        }));
      }
    }
    return styles;
  }
  // Each column as wide as its content; printed landscape on the printer's
  // own paper, one page wide where that still reads, and otherwise with the
  // first column on every page, so that each page names its records.
  static void SetColumns(lxw_worksheet* sheet, const std::vector<size_t>& widths) {
    size_t total = 0;
    for (size_t j = 0; j < widths.size(); ++j) {
      const size_t width = widths[j];
      total += width;
      const auto column = static_cast<lxw_col_t>(j);
      Call([&] {
        return worksheet_set_column(sheet, column, column, static_cast<double>(width), nullptr);
      });
    }
    worksheet_set_landscape(sheet);
    if (xlsx::FitsOnePageWide(total, widths.size())) {
      worksheet_fit_to_pages(sheet, 1, 0);
    } else {
      Call([&] { return worksheet_repeat_columns(sheet, 0, 0); });
    }
  }

 private:
  template <typename TSetUp>
  lxw_format* Made(TSetUp setUp) {
    lxw_format* format = workbook_add_format(Workbook_);
    if (format == nullptr) throw std::bad_alloc();
    setUp(format);
    return format;
  }
  // The format's index, which the library gives in the order asked.
  static int Index(lxw_format* format) { return lxw_format_get_xf_index(format); }

  lxw_workbook* Workbook_;
};

// Sheet rows made on this thread and the helpers, each with its own maker,
// over the records of one sheet at a time.
class TRowWriters {
 public:
  // With `shares`, fields whose values repeat share their text.
  TRowWriters(const TQrl2& table, const TXlsxFormat& format, size_t perSheet, size_t firstRow,
              bool shares)
      : Table_(table), PerSheet_(perSheet), FirstRow_(firstRow) {
    std::vector<TNumberColumn> numbers;
    std::vector<int32_t> floats;
    for (int32_t j = 0; j < table.FieldNames().Count(); ++j) {
      IsFloat_.push_back(table.FieldTypes().View(j) == "FLOAT");
      if (IsFloat_.back()) floats.push_back(j);
    }
    // A FLOAT field of numbers with a comma, as the database's REAL columns.
    numbers.resize(floats.size());
    for (int32_t r = 0; r < table.Records().Count() && !floats.empty(); ++r) {
      const TKStringList& values = *table.Records().Get(r);
      for (size_t k = 0; k < floats.size(); ++k) numbers[k].Take(values.View(floats[k]), r + 1);
    }
    CommaNumbers_.assign(IsFloat_.size(), false);
    for (size_t k = 0; k < floats.size(); ++k) {
      CommaNumbers_[static_cast<size_t>(floats[k])] =
          numbers[k].Numeric() && numbers[k].Mark() == TDecimalMark::Comma;
    }
    Sharing_.Fields = shares ? xlsx::SharedFields(table.Records(), IsFloat_.size())
                             : std::vector<bool>(IsFloat_.size(), false);
    // A character set that converts through state of its own keeps to this
    // thread; one made of a table is shared.
    if (format.Charset.SharesAmongThreads() &&
        static_cast<size_t>(table.Records().Count()) > kRunRecords) {
      Helpers_ = util::StartHelpers(format.Helpers >= 0 ? static_cast<unsigned>(format.Helpers)
                                                        : util::HelpersWanted(kMostHelpers));
    }
    Charset_ = &format.Charset;
  }

  unsigned Helpers() const { return static_cast<unsigned>(Helpers_.size()); }
  util::TProgress* Progress() const { return Table_.Progress(); }
  // A maker that runs on this thread, for the header.
  std::unique_ptr<xlsx::TSheetRows> Maker(const xlsx::TStyleIndexes* styles) const {
    return std::make_unique<xlsx::TSheetRows>(Table_.FieldNames(), IsFloat_, *Charset_, PerSheet_,
                                              FirstRow_, styles, &CommaNumbers_, &Sharing_);
  }
  // Numbers the shared strings that the scans found, for the rows to give.
  void Share(xlsx::TFirstPlaces places) {
    Sharing_.Strings = xlsx::TSharedStrings(std::move(places));
  }
  // The table of shared strings as its part's XML; empty for none.
  std::string SharedStringsXml() const {
    const auto& values = Sharing_.Strings.Values();
    if (values.empty()) return {};
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst xmlns=\"" +
        std::string(kMainNamespace) + "\" uniqueCount=\"" + std::to_string(values.size()) + "\">";
    std::unique_ptr<xlsx::TSheetRows> maker = Maker(nullptr);
    for (const auto& [value, place] : values) maker->AppendSharedString(value, place, xml);
    xml += "</sst>";
    return xml;
  }
  // Scans the records of sheet `s`.
  xlsx::TRowsScan Scan(size_t s) {
    TNoOutput none;
    std::vector<std::unique_ptr<xlsx::TSheetRows>> makers = Run(s, none, nullptr, nullptr);
    xlsx::TRowsScan scan = std::move(makers[0]->Scan);
    for (size_t i = 1; i < makers.size(); ++i) scan.Merge(makers[i]->Scan);
    return scan;
  }
  // Writes the rows of sheet `s` to `output`, their text wrapped at the
  // columns' `widths`; gives the number of values longer than a cell shows.
  size_t Write(size_t s, TRunOutput& output, const xlsx::TStyleIndexes& styles,
               const std::vector<size_t>& widths) {
    size_t longer = 0;
    for (const auto& maker : Run(s, output, &styles, Table_.Progress(), &widths)) {
      longer += maker->LongerThanShown;
    }
    return longer;
  }

 private:
  struct TNoOutput : TRunOutput {
    void Write(std::string_view /*text*/) override {}
  };

  std::vector<std::unique_ptr<xlsx::TSheetRows>> Run(size_t s, TRunOutput& output,
                                                     const xlsx::TStyleIndexes* styles,
                                                     util::TProgress* progress,
                                                     const std::vector<size_t>* widths = nullptr) {
    const auto count = static_cast<size_t>(Table_.Records().Count());
    const auto begin = static_cast<int32_t>(std::min<size_t>(s * PerSheet_, count));
    const auto end = static_cast<int32_t>(std::min<size_t>((s + 1) * PerSheet_, count));
    TRunQueue queue(Table_.Records(), output, kRunBytes, kFirstRunRecords, kRunRecords,
                    Helpers_.size() + 1, progress, begin, end);
    std::vector<std::unique_ptr<xlsx::TSheetRows>> makers;
    std::vector<TRun*> others;
    for (size_t i = 0; i <= Helpers_.size(); ++i) {
      makers.push_back(Maker(styles));
      if (widths != nullptr) makers.back()->Widths = *widths;
      if (i > 0) others.push_back(makers.back().get());
    }
    queue.WorkOn(*makers[0], others, Helpers_);
    return makers;
  }

  const TQrl2& Table_;
  const size_t PerSheet_;
  const size_t FirstRow_;
  std::vector<bool> IsFloat_;
  std::vector<bool> CommaNumbers_;
  xlsx::TSharing Sharing_;
  platform::TCharset* Charset_ = nullptr;
  std::vector<std::unique_ptr<util::TWorkerThread>> Helpers_;
};

// The rows' XML, in order, into a sheet's deflate stream; the writing
// threads compress between their runs.
class TDeflateOutput : public TRunOutput {
 public:
  explicit TDeflateOutput(xlsx::TPieceDeflater& deflater) : Deflater_(deflater) {}
  void Write(std::string_view text) override { Deflater_.Append(text); }
  void AfterTurn() override { Deflater_.Compress(); }

 private:
  xlsx::TPieceDeflater& Deflater_;
};

// The library's sheet XML cut where the records' rows go, its dimension
// set to `dimension`; false when it is not the library's form.
bool CutSheet(std::string xml, const std::string& dimension, std::string& before,
              std::string& after) {
  constexpr std::string_view kDimension = "<dimension ref=\"";
  const size_t at = xml.find(kDimension);
  const size_t end = at == std::string::npos ? at : xml.find('"', at + kDimension.size());
  if (end == std::string::npos) return false;
  xml.replace(at + kDimension.size(), end - at - kDimension.size(), dimension);
  constexpr std::string_view kEmpty = "<sheetData/>";
  constexpr std::string_view kClose = "</sheetData>";
  if (const size_t empty = xml.find(kEmpty); empty != std::string::npos) {
    before = xml.substr(0, empty) + "<sheetData>";
    after = std::string(kClose) + xml.substr(empty + kEmpty.size());
    return true;
  }
  const size_t close = xml.find(kClose);
  if (close == std::string::npos) return false;
  before = xml.substr(0, close);
  after = xml.substr(close);
  return true;
}

// The range of a sheet's cells, as a spreadsheet gives it.
std::string Dimension(const xlsx::TRowsScan& scan) {
  if (scan.FirstRow == SIZE_MAX) return "A1";
  const std::string first = xlsx::CellReference(scan.FirstRow, scan.FirstField);
  const std::string last = xlsx::CellReference(scan.LastRow, scan.LastField);
  return first == last ? first : first + ":" + last;
}

// The cells of a sheet's columns that hold text reading as a number, as
// the space-separated ranges a spreadsheet takes; empty for none.
std::string NumberLikeTextRange(const xlsx::TRowsScan& scan) {
  std::string ranges;
  if (scan.FirstRow == SIZE_MAX) return ranges;
  for (size_t j = 0; j < scan.NumberLikeText.size(); ++j) {
    if (!scan.NumberLikeText[j]) continue;
    if (!ranges.empty()) ranges += ' ';
    ranges += xlsx::CellReference(scan.FirstRow, j) + ":" + xlsx::CellReference(scan.LastRow, j);
  }
  return ranges;
}

// Reads a whole small file.
std::string ReadAll(const platform::TStagedFile& staged) {
  std::unique_ptr<platform::TByteSource> file = staged.ReadBack();
  std::string bytes;
  char piece[1 << 16];
  for (size_t n; (n = file->Read(piece, sizeof piece)) > 0;) bytes.append(piece, n);
  return bytes;
}

// What the records hold, found before anything is written.
struct TSheetPlan {
  bool Header = false;
  size_t PerSheet = 0;
  size_t Sheets = 0;
  std::vector<std::string> HeaderCells;
  xlsx::TRowsScan All;                 // Every sheet's, for the widths and formats.
  std::vector<xlsx::TRowsScan> Scans;  // Each sheet's, for its range and size.
  std::vector<size_t> Widths;          // The columns', from All.
};

// The sheets of one table: the catalog's, then those of a rescue's records
// set aside, whose names end in their part.
struct TSheetGroup {
  const TQrl2* Table = nullptr;
  std::string_view Part;
  TSheetPlan Plan;
  std::unique_ptr<TRowWriters> Writers;
};

// The library's workbook, with the header rows and every setting, written
// beside the output; its bytes, and in `styles` the indexes of the rows'
// formats.
std::string LibraryWorkbook(const std::vector<TSheetGroup>& groups, const std::string& title,
                            const std::string& fileName, const TXlsxFormat& format,
                            const xlsx::TRowsScan& all, xlsx::TStyleIndexes& styles) {
  platform::TFileFailure failure;
  std::unique_ptr<platform::TStagedFile> library = platform::StageFile(fileName, true, failure);
  if (!library) throw platform::TIoError(failure.Code);
  // The library's own messages are not for the user: its failures become
  // the program's below.
  platform::TQuietErrorStream quiet;
  std::string folder = library->Folder();
  lxw_workbook_options options = {};
  options.constant_memory = LXW_TRUE;
  options.tmpdir = folder.empty() ? nullptr : folder.data();
  std::unique_ptr<lxw_workbook, TWorkbookFree> workbook(
      workbook_new_opt(library->Path().c_str(), &options));
  if (!workbook) throw std::bad_alloc();
  std::vector<lxw_worksheet*> sheets;
  {
    // Each sheet's rows file has a name from its making to its unlinking.
    platform::TInterruptsDeferred making;
    for (const TSheetGroup& group : groups) {
      for (size_t s = 0; s < group.Plan.Sheets; ++s) {
        const platform::TLibraryCall adding;
        lxw_worksheet* sheet = workbook_add_worksheet(
            workbook.get(), xlsx::SheetName(title, s + 1, group.Part).c_str());
        if (sheet == nullptr) throw platform::TIoError(adding.Code());
        sheets.push_back(sheet);
      }
    }
  }
  // The library writes properties as they are, but for their markup; it
  // copies the strings.
  std::string shownTitle = xlsx::WorkbookText(title);
  std::string comment = xlsx::WorkbookText(format.Comment);
  lxw_doc_properties properties = {};
  properties.title = shownTitle.data();
  properties.comments = comment.empty() ? nullptr : comment.data();
  properties.created = static_cast<time_t>(format.Created);
  Call([&] { return workbook_set_properties(workbook.get(), &properties); });

  TLook look(workbook.get());
  lxw_format* bold = groups[0].Plan.Header ? look.Bold() : nullptr;
  if (bold != nullptr) lxw_format_get_xf_index(bold);  // The first index, as the first cell's.
  styles = look.Styles(all);
  size_t next = 0;
  for (const TSheetGroup& group : groups) {
    const TSheetPlan& plan = group.Plan;
    const size_t records = static_cast<size_t>(group.Table->Records().Count());
    for (size_t s = 0; s < plan.Sheets; ++s) {
      lxw_worksheet* sheet = sheets[next++];
      if (plan.Header) {
        for (size_t j = 0; j < plan.HeaderCells.size(); ++j) {
          Call([&] {
            return worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(j),
                                          plan.HeaderCells[j].c_str(), bold);
          });
        }
        worksheet_freeze_panes(sheet, 1, 0);
        // The filter takes in every record of the sheet, for a spreadsheet to
        // sort and filter them all.
        const size_t held = std::min(plan.PerSheet, records - s * plan.PerSheet);
        Call([&] {
          return worksheet_autofilter(sheet, 0, 0, static_cast<lxw_row_t>(held),
                                      static_cast<lxw_col_t>(plan.HeaderCells.size() - 1));
        });
        Call([&] { return worksheet_repeat_rows(sheet, 0, 0); });
      }
      TLook::SetColumns(sheet, plan.Widths);
      // Printed, the gridlines keep a number apart from the next column's text.
      worksheet_gridlines(sheet, LXW_SHOW_ALL_GRIDLINES);
      // Text that reads as a number is text on purpose ("007"): no warning for it.
      const std::string numberLike = NumberLikeTextRange(plan.Scans[s]);
      if (!numberLike.empty()) {
        Call([&] {
          return worksheet_ignore_errors(sheet, LXW_IGNORE_NUMBER_STORED_AS_TEXT,
                                         numberLike.c_str());
        });
      }
      // So is a date with a two-digit year ("1/5/99"), which Excel would
      // flag too: any cell of the sheet may hold one.
      const std::string cells = Dimension(plan.Scans[s]);
      Call([&] {
        return worksheet_ignore_errors(sheet, LXW_IGNORE_TWO_DIGIT_TEXT_YEAR, cells.c_str());
      });
      CheckRowsFile(sheet->optimize_tmpfile);
    }
  }
  {
    // The library makes a temporary file for each part it zips, with a
    // name until it unlinks it: a stop waits for the zip, then removes it all.
    platform::TInterruptsDeferred zipping;
    Call([&] { return workbook_close(workbook.release()); });
  }
  return ReadAll(*library);
}

// An entry of `bytes`, deflated on this thread.
void AddEntry(xlsx::TZipWriter& zip, const std::string& name, std::string_view bytes) {
  zip.Begin(name, bytes.size() >= 0xFFFFFFFF);
  xlsx::TPieceDeflater deflater([&zip](const char* data, size_t size) { zip.Write(data, size); });
  deflater.Append(bytes);
  deflater.Compress();
  const xlsx::TPieceMap map = deflater.Finish();
  zip.End(map.Size, map.Crc);
}

// Where `entry` is the library's list of parts or the workbook's list of
// relationships, writes it with the table of shared strings in it and
// gives true; false for any other entry.
bool AddedSharedStrings(xlsx::TZipWriter& zip, const xlsx::TZipEntry& entry) {
  std::string_view close;
  std::string element;
  std::string xml;
  if (entry.Name == "[Content_Types].xml") {
    close = "</Types>";
    element = std::string("<Override PartName=\"/") + kSharedStringsPart +
              "\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml."
              "sharedStrings+xml\"/>";
  } else if (entry.Name == "xl/_rels/workbook.xml.rels") {
    close = "</Relationships>";
  } else {
    return false;
  }
  if (!xlsx::Inflate(entry, xml)) throw platform::TIoError(kNotWhole);
  const size_t at = xml.rfind(close);
  if (at == std::string::npos) throw platform::TIoError(kNotWhole);
  if (element.empty()) {
    // An identifier after those of the library's relationships, rId1 on.
    size_t count = 0;
    for (size_t r = xml.find("<Relationship "); r != std::string::npos;
         r = xml.find("<Relationship ", r + 1)) {
      ++count;
    }
    element = "<Relationship Id=\"rId" + std::to_string(count + 1) +
              "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
              "sharedStrings\" Target=\"sharedStrings.xml\"/>";
  }
  xml.insert(at, element);
  AddEntry(zip, entry.Name, xml);
  return true;
}

// The workbook again at `path`: each sheet's entry made of the library's
// XML with the records' rows in it, and where text is shared, the table of
// shared strings before the first sheet, named in the lists of parts and
// relationships; every other entry copied as it is. Gives each sheet's map
// of pieces, in the order of the groups' sheets.
std::vector<xlsx::TPieceMap> RebuiltZip(std::string_view libraryZip, const std::string& path,
                                        std::vector<TSheetGroup>& groups,
                                        const xlsx::TStyleIndexes& styles, size_t& longer) {
  std::vector<xlsx::TZipEntry> entries;
  if (!xlsx::ReadZipEntries(libraryZip, entries)) throw platform::TIoError(kNotWhole);
  std::string sharedStrings = groups[0].Writers->SharedStringsXml();
  const bool shares = !sharedStrings.empty();
  size_t listsNamingIt = 0;  // Of the two that name the table of shared strings.
  // Each sheet of the workbook, by its number less one: its group and its
  // number within the group.
  std::vector<std::pair<TSheetGroup*, size_t>> sheets;
  for (TSheetGroup& group : groups) {
    for (size_t s = 0; s < group.Plan.Sheets; ++s) sheets.emplace_back(&group, s);
  }
  std::vector<xlsx::TPieceMap> maps(sheets.size());
  xlsx::TZipWriter zip(path);
  for (const xlsx::TZipEntry& entry : entries) {
    size_t k = 0;
    while (k < sheets.size() &&
           entry.Name != "xl/worksheets/sheet" + std::to_string(k + 1) + ".xml") {
      ++k;
    }
    if (k == sheets.size()) {
      if (shares && AddedSharedStrings(zip, entry)) {
        ++listsNamingIt;
      } else {
        zip.Copy(entry);
      }
      continue;
    }
    // The table of shared strings before the sheets, which give its indexes.
    if (!sharedStrings.empty()) {
      AddEntry(zip, kSharedStringsPart, sharedStrings);
      sharedStrings = std::string();
    }
    const TSheetPlan& plan = sheets[k].first->Plan;
    const size_t s = sheets[k].second;
    std::string xml, before, after;
    if (!xlsx::Inflate(entry, xml) || !CutSheet(xml, Dimension(plan.Scans[s]), before, after)) {
      throw platform::TIoError(kNotWhole);
    }
    // The large-file form only where the sheet may need it.
    const uint64_t most = plan.Scans[s].MostBytes + before.size() + after.size();
    zip.Begin(entry.Name, most >= 0xFFFFFFFF);
    xlsx::TPieceDeflater deflater(
        [&zip](const char* bytes, size_t size) { zip.Write(bytes, size); });
    deflater.Append(before);
    TDeflateOutput output(deflater);
    longer += sheets[k].first->Writers->Write(s, output, styles, plan.Widths);
    deflater.Append(after);
    maps[k] = deflater.Finish();
    zip.End(maps[k].Size, maps[k].Crc);
  }
  if (shares && listsNamingIt != 2) throw platform::TIoError(kNotWhole);
  zip.Close();
  return maps;
}

}  // namespace

struct TXlsxOutput::TWork {
  std::vector<TSheetGroup> Groups;  // The catalog's, then any set aside.
  std::string Title;                // The table's name, as the sheets' names begin.
  std::vector<xlsx::TPieceMap> Maps;
  size_t Longer = 0;  // Values longer than a printed cell shows.
};

TXlsxOutput::TXlsxOutput(const TXlsxFormat& format) : Format_(format) {}

TXlsxOutput::~TXlsxOutput() = default;

TStatus TXlsxOutput::Begin(TOutputPlace& place, const TQrl2& table) {
  Place_ = &place;
  const auto fields = static_cast<size_t>(table.FieldNames().Count());
  if (fields > xlsx::kMaxColumns) {
    return {TErrorCause::WorksheetLimit, 0,
            "Field " + std::to_string(xlsx::kMaxColumns + 1) +
                ": more fields than a worksheet has columns (" +
                util::Thousands(xlsx::kMaxColumns) + ")"};
  }
  Work_ = std::make_unique<TWork>();
  auto plan = [&](const TQrl2& records, std::string_view part) {
    TSheetGroup group;
    group.Table = &records;
    group.Part = part;
    group.Plan.Header = Format_.Header && fields > 0;
    // Records past a worksheet's rows go on in further worksheets.
    group.Plan.PerSheet = xlsx::RecordsPerSheet(group.Plan.Header);
    group.Plan.Sheets =
        xlsx::SheetsFor(static_cast<size_t>(records.Records().Count()), group.Plan.Header);
    Work_->Groups.push_back(std::move(group));
  };
  plan(table, {});
  if (table.SetAside() != nullptr) plan(*table.SetAside(), kSetAsideSuffix);
  return {};
}

TStatus TXlsxOutput::Write(const TQrl2& table) {
  // First what the workbook says before the rows: what they hold, and
  // whether a worksheet holds them.
  util::TProgress* const progress = table.Progress();
  if (progress != nullptr) progress->Begin(util::TStage::Writing, table.Records().Count());
  xlsx::TRowsScan all;  // Every sheet's, for the formats.
  try {
    for (TSheetGroup& group : Work_->Groups) {
      TSheetPlan& plan = group.Plan;
      // A workbook has one table of shared strings: the catalog's sheets'.
      const bool shares = &group == &Work_->Groups.front();
      group.Writers = std::make_unique<TRowWriters>(*group.Table, Format_, plan.PerSheet,
                                                    plan.Header ? 1 : 0, shares);
      std::unique_ptr<xlsx::TSheetRows> headerMaker = group.Writers->Maker(nullptr);
      if (plan.Header) plan.HeaderCells = headerMaker->HeaderCells();
      plan.All = headerMaker->Scan;
      for (size_t s = 0; s < plan.Sheets; ++s) {
        plan.Scans.push_back(group.Writers->Scan(s));
        if (plan.Header) plan.Scans.back().Merge(headerMaker->Scan);
        plan.All.Merge(plan.Scans.back());
        plan.Scans.back().Shared = {};
      }
      plan.Widths = xlsx::ColumnWidths(plan.All.Widest, plan.All.Needed);
      group.Writers->Share(std::move(plan.All.Shared));
      plan.All.Shared = {};
      all.Merge(plan.All);
    }
  } catch (const TWorksheetLimitError& error) {
    // Found before anything is written.
    return {TErrorCause::WorksheetLimit, 0, error.what()};
  }

  Work_->Title = Work_->Groups[0].Writers->Maker(nullptr)->TableTitle(table.TableName());
  xlsx::TStyleIndexes styles;
  const std::string libraryZip =
      LibraryWorkbook(Work_->Groups, Work_->Title, Place_->TargetName, Format_, all, styles);
  Work_->Maps =
      RebuiltZip(libraryZip, Place_->Staged->Path(), Work_->Groups, styles, Work_->Longer);
  return {};
}

TStatus TXlsxOutput::Finish() {
  const TRowWriters& writers = *Work_->Groups[0].Writers;
  if (util::TProgress* progress = writers.Progress()) {
    progress->Begin(util::TStage::Checking);
  }
  // The file takes its name only once it reads back whole.
  std::unique_ptr<platform::TByteSource> written = Place_->Staged->ReadBack();
  if (!xlsx::IsWholeWorkbook(*written, Work_->Maps.size(), Work_->Maps, writers.Helpers())) {
    throw platform::TIoError(kNotWhole);
  }
  return {};
}

TParts TXlsxOutput::Parts() const {
  if (!Work_) return {};
  TParts parts;
  const TSheetPlan& plan = Work_->Groups[0].Plan;
  parts.Count = plan.Sheets;
  parts.RecordsInEach = plan.PerSheet;
  parts.CutOnPaper = Work_->Longer;
  if (Work_->Groups.size() > 1 && !Work_->Maps.empty()) {
    parts.SetAside = "worksheet \"" +
                     util::ShownText(xlsx::SheetName(Work_->Title, 1, kSetAsideSuffix), nullptr) +
                     "\"";
  }
  return parts;
}

bool CanWriteXlsx() { return true; }

}  // namespace qrl2

#else  // Built without the library.

namespace qrl2 {

struct TXlsxOutput::TWork {};

TXlsxOutput::TXlsxOutput(const TXlsxFormat& format) : Format_(format) {}
TXlsxOutput::~TXlsxOutput() = default;
TStatus TXlsxOutput::Begin(TOutputPlace& /*place*/, const TQrl2& /*table*/) {
  return {TErrorCause::CannotCreateOutput, 0, {}};
}
TStatus TXlsxOutput::Write(const TQrl2& /*table*/) { return {}; }
TStatus TXlsxOutput::Finish() { return {}; }
TParts TXlsxOutput::Parts() const { return {}; }

bool CanWriteXlsx() { return false; }

}  // namespace qrl2

#endif

namespace qrl2 {

std::unique_ptr<TOutput> MakeXlsxOutput(const TOutputSettings& settings) {
  TXlsxFormat format(*settings.Charset);
  format.Header = settings.Header;
  // The catalog's name without its folder, which a shared workbook must
  // not carry; its time, so that one catalog always gives the same bytes.
  const std::string name = settings.Input.substr(platform::FolderOf(settings.Input).size());
  format.Comment = "Converted from " + name + " by " + settings.Producer;
  format.Created = platform::ModificationTime(settings.Input);
  return std::make_unique<TXlsxOutput>(format);
}

}  // namespace qrl2
