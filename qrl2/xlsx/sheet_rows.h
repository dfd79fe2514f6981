// A worksheet's record rows as the sheet's XML, made run by run on the
// writing threads. A first pass scans the records for what the workbook
// must say before its rows (column widths, number formats, the range of
// its cells) and refuses what a worksheet cannot hold; the second writes
// the rows under the style indexes that the workbook library gave.
#ifndef CVT2CSV_QRL2_XLSX_SHEET_ROWS_H_
#define CVT2CSV_QRL2_XLSX_SHEET_ROWS_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/charset.h"
#include "qrl2/run_queue.h"
#include "qrl2/xlsx/shared_strings.h"

namespace qrl2 {
class TKStringList;
}

namespace qrl2::xlsx {

// A value or a number of records beyond what a worksheet holds; what()
// names the record and the field.
class TWorksheetLimitError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The cell formats' style indexes in the workbook.
struct TStyleIndexes {
  int Top = 0;                         // Every cell but those below.
  int Wrapped = 0;                     // Text that wraps.
  std::map<std::string, int> Numbers;  // By number format, for those not General.
};

// What a scan of records found.
struct TRowsScan {
  // The cell formats the rows use: kTop, kWrapped, or a number format other
  // than General, each with the place of its first cell (record, then
  // field), so that the workbook numbers them in the order a spreadsheet
  // meets them, whichever thread met them first.
  static constexpr char kTop[] = "\1top";
  static constexpr char kWrapped[] = "\1wrapped";
  std::map<std::string, uint64_t> FirstUse;
  std::vector<size_t> Widest;  // By field: the widest text's DisplayWidth.
  // By field: the width its column takes for text that the tallest row
  // shows only in part at the widest ordinary width (WidthToShow); 0 for none.
  std::vector<size_t> Needed;
  // By field: whether a text cell of it reads as a number (ReadsAsNumber),
  // which a spreadsheet would flag.
  std::vector<bool> NumberLikeText;
  // The rows (of the sheet, from 0) and fields that hold a cell: none while
  // FirstRow is SIZE_MAX.
  size_t FirstRow = SIZE_MAX;
  size_t LastRow = 0;
  size_t FirstField = SIZE_MAX;
  size_t LastField = 0;
  uint64_t MostBytes = 0;  // At least the rows' XML.
  // The values of the text cells of shared fields.
  TFirstPlaces Shared;

  void Merge(const TRowsScan& other);
  void Hold(size_t row, size_t field);
  void Use(const std::string& format, int32_t record, size_t field);
  // A cell's place, as FirstUse and Shared give it: its record, then its field.
  static uint64_t PlaceOf(int32_t record, size_t field) {
    return (static_cast<uint64_t>(record) << 16) | field;
  }
};

// A cell's reference, as "B7", from a row and a column counted from 0.
std::string CellReference(size_t row, size_t column);

class TSheetRows : public TRun {
 public:
  // The record of index r (from 0) is row `firstRow + r % perSheet` of its
  // sheet. With `styles`, MakeRun writes the rows' XML; without, it scans
  // into Scan. A FLOAT field marked in `commaNumbers` is numeric with a
  // comma by qrl2::TNumberColumn's rule: its comma values are number cells
  // too. With `sharing`, the text cells of its fields are shared: the scan
  // finds their values and the rows give their indexes. Throws
  // TWorksheetLimitError, platform::TCharsetError and std::bad_alloc.
  TSheetRows(const TKStringList& fieldNames, const std::vector<bool>& isFloat,
             platform::TCharset& charset, size_t perSheet, size_t firstRow,
             const TStyleIndexes* styles, const std::vector<bool>* commaNumbers = nullptr,
             const TSharing* sharing = nullptr);

  void MakeRun() override;
  // The header row's cells, scanned into Scan as row 0, as the workbook
  // library takes them (WorkbookText).
  std::vector<std::string> HeaderCells();
  // The table's name as the text of a cell, for the sheets' names and the
  // title; not yet made safe for XML.
  std::string TableTitle(std::string_view name);
  // Appends the shared string of `value`, whose first cell is at `place`,
  // as an item of the table of shared strings.
  void AppendSharedString(std::string_view value, uint64_t place, std::string& out);
  TRowsScan Scan;
  // Set before writing: each field's column width, at which its text wraps.
  std::vector<size_t> Widths;
  // The values written that a cell of the tallest row shows only in part.
  size_t LongerThanShown = 0;

 private:
  // Where a value is, for a message; record 0 is the header, -1 the table's name.
  std::string Place(int32_t record, int32_t field) const;
  // Refuses the last text when a cell cannot hold it: more characters than
  // a cell shows, or, as `written` with its escapes, than the library writes.
  void CheckLength(int32_t record, int32_t field, std::string_view written) const;
  // What a value becomes, the scan and the rows alike: a number cell under
  // its number format, a text cell (Cell_, of Utf8_) that wraps or not, or
  // no cell.
  struct TCell {
    enum { None, Number, Text } Kind = None;
    std::string Code;  // A number's format.
    size_t Width = 0;
    bool Wraps = false;
  };
  TCell CellOf(std::string_view value, int32_t record, size_t field);
  // Converts a value into Utf8_ and the cell's text into Cell_; true when
  // there is a text cell to write.
  bool TextOf(std::string_view value, int32_t record, int32_t field);
  // Whether the text cell of the last text, in `field`, is shared.
  bool Shares(size_t field) const;
  void WriteRow(const TKStringList& values, int32_t record);
  void ScanRow(const TKStringList& values, int32_t record);

  const TKStringList& FieldNames_;
  const std::vector<bool>& IsFloat_;
  const std::vector<bool>* const CommaNumbers_;
  std::string Pointed_;  // A comma value with a point, the number's text.
  platform::TCharset& Charset_;
  const size_t PerSheet_;
  const size_t FirstRow_;
  const TStyleIndexes* const Styles_;
  const TSharing* const Sharing_;
  std::vector<std::string> Columns_;  // Each field's column letters.
  std::string Utf8_;                  // The value as UTF-8.
  std::string Cell_;                  // The cell's text, escapes kept.
  std::string Cells_;                 // The row's cells, before its tag.
};

}  // namespace qrl2::xlsx

#endif  // CVT2CSV_QRL2_XLSX_SHEET_ROWS_H_
