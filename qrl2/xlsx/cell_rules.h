// How the table's names and values become the sheet name and cells of a
// workbook, so that a spreadsheet shows every value exactly as the catalog
// holds it: never a formula, never a guessed type. Texts are UTF-8.
#ifndef CVT2CSV_QRL2_XLSX_CELL_RULES_H_
#define CVT2CSV_QRL2_XLSX_CELL_RULES_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace qrl2::xlsx {

// Most characters a cell holds, and most rows and columns a worksheet has.
constexpr size_t kMaxCellCharacters = 32767;
constexpr size_t kMaxRows = 1048576;
constexpr size_t kMaxColumns = 16384;

// The records a worksheet holds, below a header row or without one, and the
// worksheets that `records` records take: at least one.
constexpr size_t RecordsPerSheet(bool header) { return header ? kMaxRows - 1 : kMaxRows; }
constexpr size_t SheetsFor(size_t records, bool header) {
  return records == 0 ? 1 : (records + RecordsPerSheet(header) - 1) / RecordsPerSheet(header);
}

// The name of the `number`th worksheet (from 1) after the table's: at most
// 31 characters, none of []:*?/\, a control character or another that XML
// cannot hold, and no apostrophe at either end (each becomes "_"), "Table" for an empty one, and
// "History_" for the name that spreadsheets keep for themselves; from the
// second on, the same name cut to make room for " (2)" and so on.
std::string SheetName(std::string_view tableName, size_t number = 1);

// The text with every "_x" + four hex digits + "_" in it made to read back
// as itself: a workbook takes such a sequence for the character it names.
std::string KeepLiteralEscapes(std::string_view text);

// The number format under which a FLOAT value is a number cell that shows
// exactly its text, or empty when it stays a text cell. A number is a plain
// decimal (-?digits, then .digits or nothing; no exponent, no comma) of at
// most 15 significant digits, which a double holds exactly as shown, and not
// a negative zero; its format keeps its digits: "0" for 12345678901234,
// "0.00" for 7.50, "0.0" for 8.3, "000" for 007, and "General" for a whole
// number that every spreadsheet shows as its text under the default format
// (2001), so that most years and lengths need no format at all.
std::string NumberFormatFor(std::string_view text);

// Whether a spreadsheet would take `text`, held as text, for a number that
// was meant as one ("Number stored as text"): a sign, digits with group
// commas and one point, an exponent, spaces around; "007", "1,234", " 7.5".
bool ReadsAsNumber(std::string_view text);
constexpr char kGeneral[] = "General";

// The text with every CR LF and every lone CR made LF, the form in which a
// spreadsheet keeps a line break within a cell.
std::string WithWorkbookLineBreaks(std::string_view text);

// How wide UTF-8 text shows, in the widths of a digit: its longest line's
// characters, East Asian wide and full-width ones counting two.
size_t DisplayWidth(std::string_view text);

// How many lines UTF-8 text shows in a cell that wraps it at `width` columns:
// each of its lines, and more for a line wider than that.
size_t LineCount(std::string_view text, size_t width);

// Column widths: at least kMinColumnWidth, and at most kMaxColumnWidth, so
// that one long plot does not make a column screens wide; a value wider
// than that wraps in its cell.
constexpr size_t kMinColumnWidth = 8;
constexpr size_t kMaxColumnWidth = 60;
// Whether `columns` columns whose widths add up to `total` print one page
// wide at a scale that still reads (60% or more), on the narrower of Letter
// and A4 in landscape, less the default margins, whatever the paper the
// printer uses.
bool FitsOnePageWide(size_t total, size_t columns);
// The width of a column whose widest value, the header included, shows
// `widest` wide: a fifth more, for fonts whose letters are wider than a
// digit, and room for the header's filter button, clamped to the limits.
constexpr size_t ColumnWidth(size_t widest) {
  const size_t width = widest + (widest + 4) / 5 + 2;
  return width < kMinColumnWidth   ? kMinColumnWidth
         : width > kMaxColumnWidth ? kMaxColumnWidth
                                   : width;
}
// The widest text that a column of the widest width shows on one line; a
// wider one wraps.
constexpr size_t kWidestOneLine = 48;
static_assert(ColumnWidth(kWidestOneLine) == kMaxColumnWidth &&
              ColumnWidth(kWidestOneLine - 1) < kMaxColumnWidth);
// The height of a row that shows `lines` lines, in points; 0 for one line,
// which keeps the default height.
double RowHeight(size_t lines);

// The length of UTF-8 text in UTF-16 units, as a spreadsheet counts characters.
size_t Utf16Length(std::string_view text);
// The length of UTF-8 text in characters, as the workbook library counts them.
size_t CodePoints(std::string_view text);

}  // namespace qrl2::xlsx

#endif  // CVT2CSV_QRL2_XLSX_CELL_RULES_H_
