#include "qrl2/xlsx/sheet_rows.h"

#include <gtest/gtest.h>

#include <charconv>
#include <memory>
#include <string>
#include <vector>

#include "qrl2/qrl2.h"
#include "qrl2/xlsx/cell_rules.h"

namespace qrl2::xlsx {
namespace {

// A table of one text field and one FLOAT field, a record for each value
// pair, and the rows made of it, or the text of the refusal.
using TPairs = std::vector<std::pair<std::string, std::string>>;

struct TRows {
  TQrl2 Table;
  std::unique_ptr<platform::TCharset> Charset = platform::TCharset::Open("CP1252");
  std::vector<bool> IsFloat = {false, true};
  std::vector<bool> CommaNumbers = {false, false};
  TStyleIndexes Styles;

  explicit TRows(const TPairs& records) {
    Table.AddField("Text");
    Table.AddField("N");
    for (const auto& [text, number] : records) {
      Table.AddRecord();
      Table.SetValue(1, text);
      Table.SetValue(2, number);
    }
    Styles.Top = 2;
    Styles.Wrapped = 3;
    Styles.Numbers["0.00"] = 4;
    Styles.Numbers["000"] = 5;
    Styles.Numbers["0"] = 6;
  }
  TSheetRows Made(bool scanning, size_t perSheet = 1000, std::vector<size_t> widths = {},
                  const TSharing* sharing = nullptr) {
    TSheetRows rows(Table.FieldNames(), IsFloat, *Charset, perSheet, 1,
                    scanning ? nullptr : &Styles, &CommaNumbers, sharing);
    rows.Widths = std::move(widths);
    for (int32_t r = 0; r < Table.Records().Count(); ++r) {
      rows.Records.push_back(Table.Records().Get(r));
    }
    rows.First = 1;
    rows.MakeRun();
    return rows;
  }
  std::string Xml() { return std::string(Made(false).Text.View()); }
};

TEST(TSheetRows, WritesEachValueAsTheCellThatReadsBackAsIt) {
  struct TCase {
    const char* Text;
    const char* Number;
    const char* Cells;
  };
  const TCase cases[] = {
      {"Plain", "7.50",
       "<c r=\"A2\" s=\"2\" t=\"inlineStr\"><is><t>Plain</t></is></c>"
       "<c r=\"B2\" s=\"4\"><v>7.5</v></c>"},
      // Numbers by their own digits: the same number, in any format.
      {"", "007", "<c r=\"B2\" s=\"5\"><v>7</v></c>"},
      {"", "1999", "<c r=\"B2\" s=\"2\"><v>1999</v></c>"},
      {"", "-1999", "<c r=\"B2\" s=\"6\"><v>-1999</v></c>"},
      {"", "-0.50", "<c r=\"B2\" s=\"4\"><v>-0.5</v></c>"},
      // What is no plain number stays text, as it is.
      {"", "1e5", "<c r=\"B2\" s=\"2\" t=\"inlineStr\"><is><t>1e5</t></is></c>"},
      // Markup, control characters and literal escapes read back as themselves.
      {"a<b>&c", "", "<c r=\"A2\" s=\"2\" t=\"inlineStr\"><is><t>a&lt;b&gt;&amp;c</t></is></c>"},
      {"bell\x07", "", "<c r=\"A2\" s=\"2\" t=\"inlineStr\"><is><t>bell_x0007_</t></is></c>"},
      {"_x0041_", "", "<c r=\"A2\" s=\"2\" t=\"inlineStr\"><is><t>_x005F_x0041_</t></is></c>"},
      // Space at either end is kept; a line break wraps, CR LF as LF.
      {" lead", "",
       "<c r=\"A2\" s=\"2\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> lead</t></is></c>"},
      {"one\r\ntwo", "", "<c r=\"A2\" s=\"3\" t=\"inlineStr\"><is><t>one\ntwo</t></is></c>"},
      // The code page's characters in UTF-8.
      {"Am\xE9lie", "", "<c r=\"A2\" s=\"2\" t=\"inlineStr\"><is><t>Am\xC3\xA9lie</t></is></c>"},
  };
  for (const TCase& c : cases) {
    TRows rows(TPairs{{c.Text, c.Number}});
    const std::string row = std::string(c.Text).find('\n') != std::string::npos
                                ? "<row r=\"2\" ht=\"28.6\">"
                                : "<row r=\"2\">";
    EXPECT_EQ(rows.Xml(), row + c.Cells + "</row>") << c.Text << " " << c.Number;
  }
  // A record without a cell has no row; the next keeps its own number.
  TRows rows(TPairs{{"", ""}, {"x", ""}});
  EXPECT_EQ(rows.Xml(),
            "<row r=\"3\"><c r=\"A3\" s=\"2\" t=\"inlineStr\"><is><t>x</t></is></c></row>");
}

// In a field of numbers with a comma, a comma value is the number it
// reads as, showing its digits; elsewhere it stays text.
TEST(TSheetRows, ACommaColumnsValuesAreNumbers) {
  for (const bool comma : {true, false}) {
    TRows rows(TPairs{{"", "7,50"}, {"", "-3"}});
    rows.CommaNumbers[1] = comma;
    EXPECT_EQ(rows.Xml(),
              comma ? "<row r=\"2\"><c r=\"B2\" s=\"4\"><v>7.5</v></c></row>"
                      "<row r=\"3\"><c r=\"B3\" s=\"6\"><v>-3</v></c></row>"
                    : "<row r=\"2\"><c r=\"B2\" s=\"2\" t=\"inlineStr\"><is><t>7,50</t>"
                      "</is></c></row><row r=\"3\"><c r=\"B3\" s=\"6\"><v>-3</v></c></row>")
        << comma;
  }
}

// A shared field's text cells give their string's index, those of a text
// with escapes excepted; the string's item holds the text as a cell would.
TEST(TSheetRows, ASharedFieldsCellsGiveTheirStringsIndex) {
  TRows rows(TPairs{{"a<b", "1"}, {" sp", "x"}, {"a<b", ""}, {"_x0041_", ""}, {"bell\x07", ""}});
  TSharing sharing;
  sharing.Fields = {true, false};
  const TRowsScan scan = rows.Made(true, 1000, {}, &sharing).Scan;
  EXPECT_EQ(scan.Shared.Size(), 2u);
  EXPECT_EQ(*scan.Shared.Find("a<b"), TRowsScan::PlaceOf(1, 0));
  EXPECT_EQ(*scan.Shared.Find(" sp"), TRowsScan::PlaceOf(2, 0));
  sharing.Strings = TSharedStrings(scan.Shared);
  TSheetRows made = rows.Made(false, 1000, {}, &sharing);
  EXPECT_EQ(std::string(made.Text.View()),
            "<row r=\"2\"><c r=\"A2\" s=\"2\" t=\"s\"><v>0</v></c>"
            "<c r=\"B2\" s=\"2\"><v>1</v></c></row>"
            "<row r=\"3\"><c r=\"A3\" s=\"2\" t=\"s\"><v>1</v></c>"
            "<c r=\"B3\" s=\"2\" t=\"inlineStr\"><is><t>x</t></is></c></row>"
            "<row r=\"4\"><c r=\"A4\" s=\"2\" t=\"s\"><v>0</v></c></row>"
            "<row r=\"5\"><c r=\"A5\" s=\"2\" t=\"inlineStr\"><is><t>_x005F_x0041_</t></is></c>"
            "</row><row r=\"6\"><c r=\"A6\" s=\"2\" t=\"inlineStr\"><is><t>bell_x0007_</t>"
            "</is></c></row>");
  std::string items;
  for (const auto& [value, place] : sharing.Strings.Values()) {
    made.AppendSharedString(value, place, items);
  }
  EXPECT_EQ(items, "<si><t>a&lt;b</t></si><si><t xml:space=\"preserve\"> sp</t></si>");
}

TEST(TSheetRows, TheScanFindsWidthsFormatsAndTheRangeOfCells) {
  TRows rows(TPairs{{"", ""}, {"wide title", "7.50"}, {"x", "12"}, {"", "1.25"}});
  const TRowsScan scan = rows.Made(true, 3).Scan;
  EXPECT_EQ(scan.Widest, (std::vector<size_t>{DisplayWidth("wide title"), DisplayWidth("7.50")}));
  EXPECT_EQ(scan.Needed, (std::vector<size_t>{0, 0}));
  // First used in record 2: text, then the number format.
  EXPECT_EQ(scan.FirstUse.at(TRowsScan::kTop), (uint64_t{2} << 16) | 0);
  EXPECT_EQ(scan.FirstUse.at("0.00"), (uint64_t{2} << 16) | 1);
  EXPECT_EQ(scan.FirstUse.count(TRowsScan::kWrapped), 0u);
  // Three records a sheet below the header: the fourth is row 1 of the next.
  EXPECT_EQ(scan.FirstRow, 1u);
  EXPECT_EQ(scan.LastRow, 3u);
  EXPECT_EQ(scan.FirstField, 0u);
  EXPECT_EQ(scan.LastField, 1u);
}

// A row is as tall as its text's lines at its column's width; text that
// the tallest row shows only in part widens its column in the scan, and is
// counted where its column is still too narrow.
TEST(TSheetRows, RowsAreAsTallAsTheirTextAtItsColumnsWidth) {
  std::string words;
  for (int i = 0; i < 200; ++i) words += "remarkable ";
  words += "end";
  std::string tooLong;
  for (int i = 0; i < 500; ++i) tooLong += "remarkable ";
  ASSERT_GT(LineCount(words, kMaxColumnWidth), kMostLines);
  const size_t fits = WidthToShow(words, kMaxColumnWidth, kPageWidth);
  ASSERT_LE(LineCount(words, fits), kMostLines);
  EXPECT_EQ(TRows(TPairs{{words, ""}}).Made(true).Scan.Needed[0], fits);
  // Text that fits no width takes the page, where more of it shows.
  TRows rows(TPairs{{words, ""}, {tooLong, ""}, {"one\ntwo", ""}});
  EXPECT_EQ(rows.Made(true).Scan.Needed[0], kPageWidth);
  for (const size_t width : {kMaxColumnWidth, fits}) {
    TSheetRows written = rows.Made(false, 1000, {width, kMinColumnWidth});
    const std::string xml(written.Text.View());
    const auto height = [&](size_t lines) {
      std::string number(16, '\0');
      number.resize(static_cast<size_t>(
          std::to_chars(number.data(), number.data() + number.size(), RowHeight(lines)).ptr -
          number.data()));
      return "ht=\"" + number + "\"";
    };
    EXPECT_NE(xml.find("<row r=\"2\" " + height(LineCount(words, width))), std::string::npos)
        << width;
    EXPECT_NE(xml.find("<row r=\"3\" " + height(kMostLines + 1)), std::string::npos) << width;
    EXPECT_NE(xml.find("<row r=\"4\" " + height(2)), std::string::npos) << width;
    EXPECT_EQ(written.LongerThanShown, width == kMaxColumnWidth ? 2u : 1u) << width;
  }
}

TEST(TSheetRows, TheScanRefusesWhatACellCannotHold) {
  TRows rows(TPairs{{std::string(32768, 'a'), ""}});
  try {
    rows.Made(true);
    FAIL() << "no refusal";
  } catch (const TWorksheetLimitError& error) {
    EXPECT_EQ(std::string(error.what()),
              "Record 1, field Text: 32,768 characters, more than a worksheet cell holds "
              "(32,767)");
  }
}

TEST(CellReference, CountsColumnsInLetters) {
  EXPECT_EQ(CellReference(0, 0), "A1");
  EXPECT_EQ(CellReference(9, 25), "Z10");
  EXPECT_EQ(CellReference(0, 26), "AA1");
  EXPECT_EQ(CellReference(1048575, 16383), "XFD1048576");
}

}  // namespace
}  // namespace qrl2::xlsx
