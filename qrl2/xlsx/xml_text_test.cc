#include "qrl2/xlsx/xml_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/charset.h"

namespace qrl2::xlsx {
namespace {

std::string Utf8(uint32_t c) {
  std::string s;
  platform::AppendUtf8(c, s);
  return s;
}

std::string CellXml(std::string_view text) {
  std::string out = "kept";
  AppendCellXml(text, out);
  return out.substr(4);
}

// Every character of valid UTF-8 is kept as it is exactly where XML 1.0
// allows it, CR aside, which a reader would take for LF; the others become
// the workbook's escape of their code, in a cell and in the library's text.
TEST(XmlText, KeepsExactlyTheCharactersXmlAllows) {
  for (uint32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string text = "a" + Utf8(c) + "b";
    const bool kept = IsXmlCharacter(c) && c != '\r';
    std::string escaped = "a";
    if (kept) {
      escaped += Utf8(c);
    } else {
      AppendWorkbookEscape(c, escaped);
    }
    escaped += "b";
    ASSERT_EQ(WorkbookText(text), escaped) << std::hex << c;
    if (c != '&' && c != '<' && c != '>') {
      ASSERT_EQ(CellXml(text), escaped) << std::hex << c;
    }
  }
}

TEST(XmlText, CellsEscapeMarkupAndWhatXmlCannotHold) {
  const struct {
    const char* Text;
    const char* Xml;
  } cases[] = {
      {"", ""},
      {"plain text\tand\nlines", "plain text\tand\nlines"},
      {"a<b>&c", "a&lt;b&gt;&amp;c"},
      {"\x01\x1F\x7F", "_x0001__x001F_\x7F"},
      {"\r", "_x000D_"},
      {"x\xEF\xBF\xBEy\xEF\xBF\xBF", "x_xFFFE_y_xFFFF_"},
      // U+FFFD and its neighbours, and a cut-off lead byte at the end, stay.
      {"\xEF\xBF\xBD\xEF\xBE\xBF\xEF\xBF", "\xEF\xBF\xBD\xEF\xBE\xBF\xEF\xBF"},
      {"_x0041_", "_x0041_"},  // Literal escapes are the cell's rules' (KeepLiteralEscapes).
  };
  for (const auto& c : cases) EXPECT_EQ(CellXml(c.Text), c.Xml) << c.Text;
}

TEST(XmlText, LibraryTextHasNoByteOfBrokenUtf8) {
  const struct {
    const char* Text;
    const char* Safe;
  } cases[] = {
      {"Mo\x01vies", "Mo_x0001_vies"},
      {"a<b>&c\x7F", "a<b>&c\x7F"},  // The library writes the markup.
      {"caf\xE9.cvt", "caf?.cvt"},
      {"\x80\xC0\xAF\xC3", "????"},
      {"\xE0\x80\x80", "???"},       // Written longer than it needs.
      {"\xED\xA0\x80", "???"},       // A surrogate.
      {"\xF4\x90\x80\x80", "????"},  // Past U+10FFFF.
      {"\xED\x9F\xBF\xF4\x8F\xBF\xBF", "\xED\x9F\xBF\xF4\x8F\xBF\xBF"},
      {"\xEF\xBF\xBE", "_xFFFE_"},
  };
  for (const auto& c : cases) EXPECT_EQ(WorkbookText(c.Text), c.Safe) << c.Text;
}

}  // namespace
}  // namespace qrl2::xlsx
