// What a workbook's XML may hold of a text: the characters of XML 1.0, and
// for the others the workbook's own escape "_xHHHH_", which spreadsheets
// read back as the character. Every text that goes into a workbook's XML,
// cells, sheet names and properties alike, is made safe here.
#ifndef CVT2CSV_QRL2_XLSX_XML_TEXT_H_
#define CVT2CSV_QRL2_XLSX_XML_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qrl2::xlsx {

// Whether XML 1.0 allows the character: #x9 | #xA | #xD | [#x20-#xD7FF] |
// [#xE000-#xFFFD] | [#x10000-#x10FFFF].
constexpr bool IsXmlCharacter(uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Of valid UTF-8 at `p`, `left` bytes on: the size of the character there
// when a workbook keeps it as "_xHHHH_", its code in `code`; else 0. Those
// are the characters XML 1.0 does not allow (the controls but tab, LF and
// CR, U+FFFE and U+FFFF; valid UTF-8 holds no other) and CR, which an XML
// reader would read as LF.
inline size_t EscapedSizeAt(const unsigned char* p, size_t left, uint32_t& code) {
  if (p[0] < 0x20) {
    code = p[0];
    return p[0] == '\t' || p[0] == '\n' ? 0 : 1;
  }
  if (p[0] == 0xEF && left >= 3 && p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF)) {
    code = 0xFF00u | (p[2] + 0x40u);
    return 3;
  }
  return 0;
}

// Appends "_xHHHH_" for the character `code`, below 0x10000.
void AppendWorkbookEscape(uint32_t code, std::string& out);

// A cell's valid UTF-8 text as the character data of its XML element: "&",
// "<" and ">" as entities, and each character of EscapedSizeAt as "_xHHHH_".
void AppendCellXml(std::string_view text, std::string& out);

// Whether a cell's text holds "_x", as a literal escape that KeepLiteralEscapes
// kept does, or a character that AppendCellXml writes as "_xHHHH_". Readers
// that take such a text from the table of shared strings undo the escapes
// where they would leave them in a cell's own text.
bool HasWorkbookEscapes(std::string_view text);

// Text for the workbook library, which writes the markup itself: each
// character of EscapedSizeAt as "_xHHHH_", as in a cell, and each byte that
// starts no whole UTF-8 character as "?", so that no byte of it makes the
// XML unreadable.
std::string WorkbookText(std::string_view text);

}  // namespace qrl2::xlsx

#endif  // CVT2CSV_QRL2_XLSX_XML_TEXT_H_
