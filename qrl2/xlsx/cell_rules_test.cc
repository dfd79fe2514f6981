#include "qrl2/xlsx/cell_rules.h"

#include <gtest/gtest.h>

namespace qrl2::xlsx {
namespace {

TEST(SheetName, KeepsWithinTheWorkbooksRules) {
  const struct {
    const char* Table;
    const char* Sheet;
  } cases[] = {
      {"Movies", "Movies"},
      {"", "Table"},
      {"a[b]c:d*e?f/g\\h", "a_b_c_d_e_f_g_h"},
      {"'quoted'", "_quoted_"},
      {"tab\there\x01\x1F", "tab_here__"},
      {"History", "History_"},
      {"HISTORY", "HISTORY_"},
      {"Histories", "Histories"},
      {"1234567890123456789012345678901", "1234567890123456789012345678901"},
      {"12345678901234567890123456789012", "1234567890123456789012345678901"},
      // Characters, not bytes, are counted: 31 accented letters of two bytes each.
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
       "\xC3\xA9!",
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
       "\xC3\xA9"},
  };
  for (const auto& c : cases) EXPECT_EQ(SheetName(c.Table), c.Sheet) << c.Table;
}

TEST(KeepLiteralEscapes, EscapesTheUnderscoreOfEveryEscapeLookalike) {
  const struct {
    const char* Text;
    const char* Kept;
  } cases[] = {
      {"plain_text_x", "plain_text_x"}, {"_x000D_", "_x005F_x000D_"},
      {"a_x00e9_b", "a_x005F_x00e9_b"}, {"_x0041_x0042_", "_x005F_x0041_x005F_x0042_"},
      {"_x00G1_", "_x00G1_"},           {"_x000D", "_x000D"},
      {"_X000D_", "_X000D_"},
  };
  for (const auto& c : cases) EXPECT_EQ(KeepLiteralEscapes(c.Text), c.Kept) << c.Text;
}

TEST(IsPlainNumber, TakesOnlyDecimalsThatShowAsTheSameText) {
  for (const char* number : {"0", "7", "1999", "-12", "7.3", "0.5", "-0.25", "0.0001",
                             "123456789012345", "1.23456789012345"}) {
    EXPECT_TRUE(IsPlainNumber(number)) << number;
  }
  for (const char* text : {"",
                           "-",
                           "007",
                           "01.5",
                           "1.10",
                           "1.0",
                           "1.",
                           ".5",
                           "1e5",
                           "+1",
                           "-0",
                           " 1",
                           "1 ",
                           "1,5",
                           "1234567890123456",
                           "1234567890123456789",
                           "0x10",
                           "1/2",
                           "Jan 5",
                           "=1+1",
                           "NaN",
                           "inf"}) {
    EXPECT_FALSE(IsPlainNumber(text)) << text;
  }
}

TEST(Thousands, GroupsDigitsForAMessage) {
  EXPECT_EQ(Thousands(0), "0");
  EXPECT_EQ(Thousands(999), "999");
  EXPECT_EQ(Thousands(1000), "1,000");
  EXPECT_EQ(Thousands(1048576), "1,048,576");
}

TEST(Utf16Length, CountsAsASpreadsheetDoes) {
  EXPECT_EQ(Utf16Length(""), 0u);
  EXPECT_EQ(Utf16Length("abc"), 3u);
  EXPECT_EQ(Utf16Length("Am\xC3\xA9lie"), 6u);
  EXPECT_EQ(Utf16Length("\xE2\x82\xAC"), 1u);
  EXPECT_EQ(Utf16Length("\xF0\x9F\x8E\xAC"), 2u);  // Beyond the first plane: a pair.
}

}  // namespace
}  // namespace qrl2::xlsx
