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
      {"not\xEF\xBF\xBExml\xEF\xBF\xBF", "not_xml_"},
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

// Every sheet's name follows the first's rule, then takes its number.
TEST(SheetName, NumbersFurtherSheetsByTheFirstsRule) {
  const struct {
    const char* Table;
    size_t Number;
    const char* Sheet;
  } cases[] = {
      {"Movies", 2, "Movies (2)"},
      {"History", 2, "History_ (2)"},
      {"", 3, "Table (3)"},
      {"quoted'", 2, "quoted_ (2)"},
      {"'Movies'", 2, "_Movies_ (2)"},
      {"a:b", 2, "a_b (2)"},
      {"1234567890123456789012345678901", 12, "12345678901234567890123456 (12)"},
      // A cut that ends in an apostrophe, on the first sheet and a later one.
      {"123456789012345678901234567890'x", 1, "123456789012345678901234567890_"},
      {"12345678901234567890123456'xxxx", 2, "12345678901234567890123456' (2)"},
  };
  for (const auto& c : cases) EXPECT_EQ(SheetName(c.Table, c.Number), c.Sheet) << c.Table;
  // The sheets of a rescue's records set aside, by the same rule.
  EXPECT_EQ(SheetName("Movies", 1, " (unsure)"), "Movies (unsure)");
  EXPECT_EQ(SheetName("History", 2, " (unsure)"), "History_ (unsure) (2)");
  EXPECT_EQ(SheetName("1234567890123456789012345678901", 1, " (unsure)"),
            "1234567890123456789012 (unsure)");
  EXPECT_EQ(SheetsFor(0, true), 1u);
  EXPECT_EQ(SheetsFor(kMaxRows - 1, true), 1u);
  EXPECT_EQ(SheetsFor(kMaxRows, true), 2u);
  EXPECT_EQ(SheetsFor(kMaxRows, false), 1u);
  EXPECT_EQ(SheetsFor(kMaxRows + 1, false), 2u);
}

// In "_x0041_x0042_" the middle underscore closes one sequence and opens the next. Only the
// opening underscore is replaced and the scan then moves on by one character, so the shared one is
// still escaped in its turn.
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

// A number cell only where its format shows exactly the catalog's text.
TEST(NumberFormatFor, ShowsExactlyTheTextOrLeavesItText) {
  // The limit of 15 counts significant digits, so "0.000000000000001" has one and passes, while
  // "1234567890123456" has 16 and stays text. The sign is not part of the format, but it rules out
  // "General": "-12" gets "0". Eleven whole digits do so too, as in "12345678901".
  const struct {
    const char* Text;
    const char* Format;  // Empty: a text cell.
  } cases[] = {
      {"8.3", "0.0"},
      {"7.50", "0.00"},
      {"0.00001", "0.00000"},
      {"0.000000000000001", "0.000000000000000"},
      {"99999999999999.9", "0.0"},
      {"0.10", "0.00"},
      {"2001", "General"},
      {"007", "000"},
      {"-0.25", "0.00"},
      {"-12", "0"},
      {"0", "General"},
      {"0.05", "0.00"},
      {"0.005", "0.000"},
      {"1234567890", "General"},
      {"12345678901", "0"},
      {"123456789012345", "0"},
      {"1.23456789012345", "0.00000000000000"},
      {"-0", ""},
      {"-0.00", ""},
      {"1e3", ""},
      {"8,2", ""},
      {"3.14159265358979323846", ""},
      {"1234567890123456789", ""},
      {"1234567890123456", ""},
      {"", ""},
      {"-", ""},
      {"1.", ""},
      {".5", ""},
      {"+1", ""},
      {" 1", ""},
      {"1 ", ""},
      {"0x10", ""},
      {"1/2", ""},
      {"=1+1", ""},
      {"NaN", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberFormatFor(c.Text), c.Format) << c.Text;
}

TEST(WithWorkbookLineBreaks, MakesEveryBreakALineFeed) {
  EXPECT_EQ(WithWorkbookLineBreaks("a\r\nb\rc\nd\r"), "a\nb\nc\nd\n");
  // A lone CR, a CR LF pair and a lone LF: three breaks from four characters.
  EXPECT_EQ(WithWorkbookLineBreaks("\r\r\n\n"), "\n\n\n");
  EXPECT_EQ(WithWorkbookLineBreaks("plain"), "plain");
}

TEST(DisplayWidth, AddsTheDefaultFontsAdvancesOfTheWidestLine) {
  const struct {
    const char* Text;
    size_t Width;  // In 64ths of a digit.
  } cases[] = {
      {"", 0},
      {"2001", 4 * kDigit},
      {"iiii", 116},        // Narrow letters,
      {"MMMM", 432},        // and wide ones.
      {"Metropolis", 564},  // Under nine digits for ten letters.
      {"Am\xC3\xA9lie", 359},
      {"short\na longer line\nmid", 633},
      {"\xE6\x98\xA0\xE7\x94\xBB", 4 * kDigit},  // Two CJK ideographs, two digits each.
      {"\xEF\xBC\xA1"
       "b",
       194},                             // A full-width letter, then a narrow one.
      {"\xF0\x9F\x8E\xAC", 2 * kDigit},  // An emoji beyond the first plane.
      {"\xD0\xA4\xD0\xB8\xD0\xBB\xD1\x8C\xD0\xBC\xD1\x8B", 6 * kDigit},  // Cyrillic: a digit each.
  };
  for (const auto& c : cases) EXPECT_EQ(DisplayWidth(c.Text), c.Width) << c.Text;
}

TEST(ColumnWidth, FitsTheTextWithHalfADigitWithinAFloorAndACap) {
  EXPECT_EQ(ColumnWidth(0), kMinColumnWidth);
  // 29 letters, 25.25 digits wide: a column of 28, which shows 26.1 on a line.
  EXPECT_EQ(ColumnWidth(DisplayWidth("Buster Keaton; Clyde Bruckman")), 28u);
  EXPECT_GE(LineRoom(28), DisplayWidth("Buster Keaton; Clyde Bruckman") + kMargin);
  EXPECT_LT(LineRoom(27), DisplayWidth("Buster Keaton; Clyde Bruckman") + kMargin);
  EXPECT_EQ(ColumnWidth(kWidestOneLine), kMaxColumnWidth);
  EXPECT_EQ(ColumnWidth(5000 * kDigit), kMaxColumnWidth);
}

// Lines as LibreOffice and Gnumeric printed them in the default font:
// whole words on a line, a word wider than the column cut where it
// reaches the end, a line break always a new line.
TEST(LineCount, WrapsAsTheSpreadsheetsPrint) {
  const std::string digits56(56, '0');  // 56 digits: the most a column of 60 shows on a line.
  // Two reviews as LibreOffice and Gnumeric both printed them.
  const std::string review =
      "well-made take x characters 1927\nwell-made long performance brilliant memory editing "
      "IMAX a a Mmm";
  const std::string shorter = "x Kurosawa audience well-made";
  const struct {
    std::string Text;
    size_t Width;
    size_t Lines;
  } cases[] = {
      {"", 60, 1},
      {"one\n\nthree", 60, 3},
      {digits56, 60, 1},
      {digits56 + "0", 60, 2},
      {digits56 + " 0", 60, 2},      // A word goes on the next line whole,
      {digits56 + "   ", 60, 1},     // spaces after the last hang past the end,
      {digits56 + digits56, 60, 2},  // a word wider than a line is cut,
      {"0000000-0000000", 10, 2},    // and a hyphen is a place to break.
      {"aaa " + digits56, 60, 2},
      {std::string(120, '0'), 60, 3},
      {review, 12, 11},
      {review, 25, 5},
      {review, 45, 3},
      {review, 60, 2},
      {review, 100, 2},
      {shorter, 12, 3},
      {shorter, 25, 2},
      {shorter, 45, 1},
      // Wide characters break anywhere.
      {"\xE6\x98\xA0\xE7\x94\xBB\xE6\x98\xA0\xE7\x94\xBB\xE6\x98\xA0\xE7\x94\xBB", 6, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LineCount(c.Text, c.Width), c.Lines) << c.Text << " at " << c.Width;
  }
}

TEST(RowHeight, GivesEachLineItsPlaceUpToTheTallestRow) {
  EXPECT_EQ(RowHeight(1), 0);  // The default height.
  EXPECT_EQ(RowHeight(2), 28.6);
  EXPECT_EQ(RowHeight(10), 131);
  EXPECT_EQ(RowHeight(kMostLines), 399.8);
  EXPECT_EQ(RowHeight(kMostLines + 1), 409);
  EXPECT_EQ(RowHeight(1000000), 409);
}

TEST(WidthToShow, WidensAColumnUntilItsTextFitsTheTallestRow) {
  // 40 lines at 60, each of 56 digits, then the word "end".
  std::string long40;
  for (int i = 0; i < 40; ++i) long40 += std::string(56, '0') + " ";
  long40 += "end";
  const size_t width = WidthToShow(long40, kMaxColumnWidth, kPageWidth);
  EXPECT_GT(width, kMaxColumnWidth);
  EXPECT_LE(LineCount(long40, width), kMostLines);
  EXPECT_GT(LineCount(long40, width - 1), kMostLines);
  EXPECT_EQ(WidthToShow(long40, width, kPageWidth), width);  // Already as wide.
  EXPECT_EQ(WidthToShow("short", kMaxColumnWidth, kPageWidth), kMaxColumnWidth);
  // Too long for any page: as wide as a page, where more of it shows.
  EXPECT_EQ(WidthToShow(std::string(20000, 'a'), kMaxColumnWidth, kPageWidth), kPageWidth);
  // Lines that no width joins keep their width.
  std::string lines;
  for (int i = 0; i < 50; ++i) lines += "a line\n";
  EXPECT_EQ(WidthToShow(lines, kMaxColumnWidth, kPageWidth), kMaxColumnWidth);
}

TEST(ColumnWidths, WidenLongTextUpToAPageBesideTheFirstColumn) {
  const size_t title = DisplayWidth("Buster Keaton; Clyde Bruckman");
  EXPECT_EQ(ColumnWidths({title, 4 * kDigit}, {0, 0}), (std::vector<size_t>{28, 6}));
  // Text that needs 90 gets 90 beside a first column of 28, and no more than
  // the page's 123 less 28.
  EXPECT_EQ(ColumnWidths({title, 9000 * kDigit}, {0, 90}), (std::vector<size_t>{28, 90}));
  EXPECT_EQ(ColumnWidths({title, 9000 * kDigit}, {0, 120}), (std::vector<size_t>{28, 95}));
  // The first column takes the page; the others then keep the widest ordinary width.
  EXPECT_EQ(ColumnWidths({9000 * kDigit, 9000 * kDigit}, {kPageWidth, kPageWidth}),
            (std::vector<size_t>{kPageWidth, kMaxColumnWidth}));
}

TEST(FitsOnePageWide, AtSixtyPercentOfALandscapeLetterPage) {
  // 7 pixels a width unit and 5 a column, against 1,536 pixels at 60%.
  EXPECT_TRUE(FitsOnePageWide(0, 0));
  EXPECT_TRUE(FitsOnePageWide(212, 10));  // 1,534 pixels.
  // One more width unit adds 7 pixels: 1,541 is past the limit.
  EXPECT_FALSE(FitsOnePageWide(213, 10));
  EXPECT_TRUE(FitsOnePageWide(8 * 25, 25));  // 1,525 pixels.
  // 26 columns of the least width take 1,456 + 130 = 1,586 pixels, so 25 is the most that fit.
  EXPECT_FALSE(FitsOnePageWide(8 * 26, 26));
}

TEST(Utf16Length, CountsAsASpreadsheetDoes) {
  EXPECT_EQ(Utf16Length(""), 0u);
  EXPECT_EQ(Utf16Length("abc"), 3u);
  EXPECT_EQ(Utf16Length("Am\xC3\xA9lie"), 6u);
  // Three bytes but one unit: only lead bytes count, and a pair needs a lead of 0xF0 or more.
  EXPECT_EQ(Utf16Length("\xE2\x82\xAC"), 1u);
  EXPECT_EQ(Utf16Length("\xF0\x9F\x8E\xAC"), 2u);  // Beyond the first plane: a pair.
}

}  // namespace
}  // namespace qrl2::xlsx

namespace qrl2::xlsx {
namespace {

TEST(ReadsAsNumber, TakesWhatASpreadsheetWouldFlagAsANumberStoredAsText) {
  const struct {
    const char* Text;
    bool Number;
  } cases[] = {
      {"007", true},   {"1999", true},     {"-7.50", true},  {"+3", true},     {" 12 ", true},
      {"1,234", true}, {"1e5", true},      {"2.5E-3", true}, {".5", true},     {"7.", true},
      {"", false},     {" ", false},       {"N/A", false},   {"1e", false},    {"1,", false},
      {",1", false},   {"1.2.3", false},   {"7 1/2", false}, {"12abc", false}, {"-", false},
      {"0x1F", false}, {"1,2.3,4", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadsAsNumber(c.Text), c.Number) << c.Text;
}

}  // namespace
}  // namespace qrl2::xlsx
