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

// A worksheet name after the table's: at most 31 characters, none of
// []:*?/\ or a control character and no apostrophe at either end (each
// becomes "_"), "Table" for an empty one, and "History_" for the name that
// spreadsheets keep for themselves.
std::string SheetName(std::string_view tableName);

// The text with every "_x" + four hex digits + "_" in it made to read back
// as itself: a workbook takes such a sequence for the character it names.
std::string KeepLiteralEscapes(std::string_view text);

// Whether a FLOAT value is a number cell: a plain decimal (-?digits, with
// .digits ending in a non-zero digit, no leading zero before other digits)
// of at most 15 significant digits, which a spreadsheet shows as the same text.
bool IsPlainNumber(std::string_view text);

// The length of UTF-8 text in UTF-16 units, as a spreadsheet counts characters.
size_t Utf16Length(std::string_view text);
// The length of UTF-8 text in characters, as the workbook library counts them.
size_t CodePoints(std::string_view text);

// A count as users read it in a message: 16,384.
std::string Thousands(size_t count);

}  // namespace qrl2::xlsx

#endif  // CVT2CSV_QRL2_XLSX_CELL_RULES_H_
