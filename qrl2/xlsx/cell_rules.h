// How the table's names and values become the sheet name and cells of a
// workbook, so that a spreadsheet shows every value exactly as the catalog
// holds it: never a formula, never a guessed type. Texts are UTF-8.
#ifndef CVT2CSV_QRL2_XLSX_CELL_RULES_H_
#define CVT2CSV_QRL2_XLSX_CELL_RULES_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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
// second on, the same name cut to make room for " (2)" and so on. A sheet of
// another part of the table, such as " (unsure)", has that `part` after
// the name, which is cut to make room for both.
std::string SheetName(std::string_view tableName, size_t number = 1, std::string_view part = {});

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

// Widths of text and columns follow the workbook's default font, 11-point
// Calibri, which spreadsheets without it show in a font of the same
// metrics (Carlito): a text's width is the sum of its characters'
// advances, in 64ths of a digit's (kDigit), from the font's own table for
// ASCII, two digits for an East Asian wide or full-width character and one
// for any other. A column w digits wide (w + 5/7 in the file, for the
// cell's margins) shows LineRoom(w) of text on a line, 0.95 w - 0.5
// digits: Gnumeric's room, which sizes a digit at 7 pixels where the font
// draws it at 7.4, and the narrower of its and LibreOffice's. A wrapped
// line breaks at a space or after a hyphen or a wide character, and a word
// wider than a line within it, as both do. Of 200 cells of wrapped text at
// widths of 12 to 100, printed by both, LineCount gave Gnumeric's lines
// for 176 and a line or two more for the rest, LibreOffice's for 122 and
// more for the rest: never fewer. Where no font of the default one's
// metrics is installed, LibreOffice shows DejaVu Sans in columns as much
// wider, and its text takes these lines or fewer; Gnumeric keeps the
// columns, and wraps a third more lines.
constexpr size_t kDigit = 64;

// How wide UTF-8 text shows: its widest line's width, in 64ths of a digit.
size_t DisplayWidth(std::string_view text);

// The width of text that a column `width` digits wide shows on a line, in
// 64ths of a digit.
constexpr size_t LineRoom(size_t width) { return width * 608 > 320 ? (width * 608 - 320) / 10 : 0; }

// How many lines UTF-8 text shows in a column `width` digits wide that
// wraps it: each of its lines, and more for a line wider than the column.
size_t LineCount(std::string_view text, size_t width);

// Column widths, in digits: as wide as their widest text and half a digit
// more, at least kMinColumnWidth, and at most kMaxColumnWidth, so that one
// long plot does not make a column screens wide: a value wider than that
// wraps in its cell. The header's text has room for its filter button too.
constexpr size_t kMinColumnWidth = 4;
constexpr size_t kMaxColumnWidth = 60;
constexpr size_t kMargin = kDigit / 2;
constexpr size_t kFilterButton = 2 * kDigit;
// The width of a column whose widest text, the header included, is
// `widest` 64ths of a digit wide.
constexpr size_t ColumnWidth(size_t widest) {
  // The least width whose LineRoom holds the text and its margin.
  const size_t width = ((widest + kMargin) * 10 + 320 + 607) / 608;
  return width < kMinColumnWidth   ? kMinColumnWidth
         : width > kMaxColumnWidth ? kMaxColumnWidth
                                   : width;
}
// The widest text that a column of the widest width shows on one line; a
// wider one wraps.
constexpr size_t kWidestOneLine = LineRoom(kMaxColumnWidth) - kMargin;
static_assert(ColumnWidth(kWidestOneLine) == kMaxColumnWidth &&
              ColumnWidth(kWidestOneLine - kDigit) < kMaxColumnWidth);

// A row's height, in points: 12.8 a line and 3 for the cell's margins, up
// to the most a row may be (409); 0 for one line, which keeps the default
// height. LibreOffice spaces the lines of a font of the default one's
// metrics 11.1 points apart, and those of DejaVu Sans, which it shows where
// there is none, 12.8; Gnumeric 11.25 and 13.5. So a row holds its lines in
// LibreOffice with either font, and in Gnumeric with the first, a line in
// eight to spare: a blank line below a tall row of text rather than a line
// cut off.
double RowHeight(size_t lines);
// The most lines a row shows.
constexpr size_t kMostLines = 31;

// A printed page's width in digits: landscape Letter, the narrower of
// Letter and A4, less margins of 0.7 inches a side, 691 points, at the
// widest that a reader draws a digit (LibreOffice, 5.6 points).
constexpr size_t kPageWidth = 123;
// Whether `columns` columns whose widths add up to `total` print one page
// wide at a scale that still reads (60% or more), on the narrower of Letter
// and A4 in landscape, less the default margins, whatever the paper the
// printer uses.
bool FitsOnePageWide(size_t total, size_t columns);
// The width, from `from` to `most`, at which a column shows `text` whole
// within the tallest row: the least such, or where none is, `most` when
// the text shows more of itself there than at `from`, and `from` otherwise.
size_t WidthToShow(std::string_view text, size_t from, size_t most);

// Each column's width: as wide as its widest text (`widest`, as for
// ColumnWidth), or as `needed` says (WidthToShow) for a column of text
// longer than the tallest row shows at that width, up to a page's width
// beside the first column, which pages across repeat.
std::vector<size_t> ColumnWidths(const std::vector<size_t>& widest,
                                 const std::vector<size_t>& needed);

// The length of UTF-8 text in UTF-16 units, as a spreadsheet counts characters.
size_t Utf16Length(std::string_view text);
// The length of UTF-8 text in characters, as the workbook library counts them.
size_t CodePoints(std::string_view text);

}  // namespace qrl2::xlsx

#endif  // CVT2CSV_QRL2_XLSX_CELL_RULES_H_
