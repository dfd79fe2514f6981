/*
 * Checks IsWellFormedXml against a table of short documents with their expected answers, then
 * against nesting 100,000 elements deep.
 */
#include "qrl2/xlsx/xml_check.h"

#include <gtest/gtest.h>

#include <string>

namespace qrl2::xlsx {
namespace {

// Several rows hold a limit from both sides. F4 8F BF BF is U+10FFFF and passes, F4 90 80 80 is
// the next code and fails. A reference padded with zeros to 0x41 passes, while twenty nines fail,
// so the length of a number alone decides nothing.
TEST(XmlCheck, TakesWellFormedDocumentsOnly) {
  const struct {
    // A std::string and not a C string, because one row holds a zero byte: its length, 8, is given
    // by hand as 3 for "<a>", 1 for the zero and 4 for "</a>". Change the count along with the
    // literal.
    std::string Document;
    bool WellFormed;
  } cases[] = {
      // What the workbook library writes, and what XML allows around it.
      {"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
       "<cp:a xmlns:cp=\"x\"><dc:title>Mo&lt;vies &amp; &#x41;&#65;&quot;&apos;&gt;</dc:title>"
       "<b c='1' d=\"&amp;'\"/></cp:a>",
       true},
      {"<a/>", true},
      {"\xEF\xBB\xBF<a/>", true},
      {"<!-- c --><?pi text?> <a > x <![CDATA[<&]]> <!----> </a >\n<?pi?>", true},
      {"<a>\t\r\n\x7F\xC2\x80\xEF\xBF\xBD\xF4\x8F\xBF\xBF\xE4\xB8\xAD</a>", true},
      {"<\xC3\xA9l\xC3\xA9ment x.y-z=\"\"/>", true},
      {"<?xml version=\"1.0\"?><a/>", true},
      // The fault this check is for: a raw control byte in the text.
      {"<a>Mo\x01vies</a>", false},
      {"<a b=\"\x1F\"/>", false},
      {"<a>\xEF\xBF\xBE</a>", false},
      {"<a>&#1;</a>", false},
      {"<a>&#xFFFF;</a>", false},
      {"<a>&#x110000;</a>", false},
      {"<a>&#x0000000000000041;</a>", true},
      {"<a>&#99999999999999999999;</a>", false},
      {"<!-- \x02 --><a/>", false},
      // Bytes that are not UTF-8: cut, written too long, a surrogate.
      {"<a>\xE9</a>", false},
      {"<a>\xC3</a>", false},
      {"<a>\xC0\xAF</a>", false},
      {"<a>\xED\xA0\x80</a>", false},
      {"<a>\xF4\x90\x80\x80</a>", false},
      {std::string("<a>\0</a>", 8), false},
      // Nesting and names.
      {"", false},
      {"text", false},
      {"<a>", false},
      {"<a><b></a></b>", false},
      {"<a></b>", false},
      {"<a/><b/>", false},
      {"<a/>text", false},
      {"</a>", false},
      {"<1a/>", false},
      {"< a/>", false},
      {"<a></a >x", false},
      // Attributes.
      {"<a b=c/>", false},
      {"<a b=\"1\"c=\"2\"/>", false},
      {"<a b=\"1\" b=\"2\"/>", false},
      {"<a b=\"<\"/>", false},
      {"<a b=\"1/>", false},
      {"<a b/>", false},
      // References and markup in text.
      {"<a>&</a>", false},
      {"<a>&amp</a>", false},
      {"<a>&nbsp;</a>", false},
      {"<a>&#;</a>", false},
      {"<a>&#x;</a>", false},
      {"<a>&#X41;</a>", false},
      {"<a>]]></a>", false},
      {"<a><![CDATA[x</a>", false},
      {"<a><!-- a -- b --></a>", false},
      {"<a><!-- a ---></a>", false},
      {"<!DOCTYPE a><a/>", false},
      {"<a><!ELEMENT a></a>", false},
      // The declaration stands first, as it is written.
      {" <?xml version=\"1.0\"?><a/>", false},
      {"<a/><?xml version=\"1.0\"?>", false},
      {"<?xml?><a/>", false},
      {"<?xml encoding=\"UTF-8\"?><a/>", false},
      {"<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\"?><a/>", false},
      {"<?xml version=\"1.0\" standalone=\"maybe\"?><a/>", false},
      {"<?xml version=\"2.0\"?><a/>", false},
      {"<?XML version=\"1.0\"?><a/>", false},
      {"<?xml version=\"1.0\"<a/>", false},
  };
  for (const auto& c : cases) {
    // EXPECT and not ASSERT, so one failing row does not hide those after it. The document is
    // printed because the rows have no names.
    EXPECT_EQ(IsWellFormedXml(c.Document), c.WellFormed) << c.Document;
  }
}

// A checker that called itself for each element would need 100,000 nested calls here; Element
// keeps its open names in a vector instead.
TEST(XmlCheck, NestingAsDeepAsTheBytesAllow) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  std::string document = deep;
  for (int i = 0; i < 100000; ++i) document += "</a>";
  EXPECT_TRUE(IsWellFormedXml(document));
  // The same start tags without their ends: the input runs out while all 100,000 elements are
  // open, which must be refused.
  EXPECT_FALSE(IsWellFormedXml(deep));
}

}  // namespace
}  // namespace qrl2::xlsx
