// Straight into a spreadsheet: the workbook's refusals and limits, and the
// byte-order mark. The cells themselves are read back by xlsx_test.py.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cvt2csv/testing/e2e_fixture.h"
#include "qrl2/qrl2.h"
#include "qrl2/xlsx/xlsx_writer.h"

namespace {

using namespace cvt2csv::testing;
using platform::testing::TRunResult;
using qrl2::testing::BuildFile;
using qrl2::testing::TFileBuilder;
using qrl2::testing::TTable;

class Cvt2CsvXlsx : public Cvt2Csv {};

bool HasWorkbooks() { return qrl2::CanWriteXlsx(); }

const std::string kUseCsv =
    "A worksheet cannot hold this catalog: --csv writes all of it as a CSV file.\r\n";

TEST_F(Cvt2CsvXlsx, WritesAWorkbookWholeOrNotAtAll) {
  if (!HasWorkbooks()) GTEST_SKIP() << "built without workbook output";
  EXPECT_EQ(Run({"--xlsx", "in.cvt", "out.xlsx"}).Words, kConverted);
  EXPECT_EQ(ReadFile(Dir_ / "out.xlsx").substr(0, 2), "PK");  // A zip container.

  // More characters than a cell holds: refused with the record and field, and
  // the earlier workbook stays.
  const std::string earlier = ReadFile(Dir_ / "out.xlsx");
  WriteFile(
      Dir_ / "long.cvt",
      BuildFile({"T", {{"Title", 0}, {"Notes", 0}}, {{"a", "b"}, {"c", std::string(40000, 'x')}}}));
  TConsoleRun result = Run({"--xlsx", "long.cvt", "out.xlsx"});
  EXPECT_EQ(result.Words, kBanner + "Cannot write workbook file.\r\n" +
                              "Record 2, field Notes: 40,000 characters, more than a worksheet "
                              "cell holds (32,767)\r\n" +
                              kUseCsv);
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_EQ(ReadFile(Dir_ / "out.xlsx"), earlier);
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir_), fs::directory_iterator()), 3);
}

// Text that a printed cell shows only in part, even in a column as wide as
// a page, is counted in a line after the outcome: the workbook holds it
// whole, but only a CSV prints it so.
TEST_F(Cvt2CsvXlsx, SaysHowManyValuesAPrintedCellShowsOnlyInPart) {
  if (!HasWorkbooks()) GTEST_SKIP() << "built without workbook output";
  std::string fits;  // 40 lines at the widest ordinary column: its column widens.
  for (int i = 0; i < 200; ++i) fits += "remarkable ";
  std::string cut;  // 200 lines at that width, and 100 a page wide.
  for (int i = 0; i < 1000; ++i) cut += "remarkable ";
  const struct {
    std::vector<std::string> Reviews;
    std::string Line;
  } cases[] = {
      {{"short", fits}, ""},
      {{fits, cut, "short"},
       "1 value is longer than a printed cell shows; the CSV holds it whole.\r\n"},
      {{cut, fits, cut, cut + "\r\nmore"},
       "3 values are longer than a printed cell shows; the CSV holds them whole.\r\n"},
  };
  for (const auto& c : cases) {
    TTable table{"T", {{"Title", 0}, {"Review", 0}}, {}};
    for (const std::string& review : c.Reviews) table.Records.push_back({"Ran", review});
    WriteFile(Dir_ / "reviews.cvt", BuildFile(table));
    TConsoleRun result = Run({"--xlsx", "reviews.cvt", "out.xlsx"});
    EXPECT_EQ(result.Words, kConverted + c.Line) << c.Reviews.size();
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(Run({"--quiet", "--xlsx", "reviews.cvt", "quiet.xlsx"}).Words, "");
  }
}

// Records past a worksheet's rows go on in a further worksheet, under the
// header row again; without the header row one more fits.
TEST_F(Cvt2CsvXlsx, RecordsPastAWorksheetsRowsGoOnInTheNext) {
  if (!HasWorkbooks()) GTEST_SKIP() << "built without workbook output";
  // 1,048,576 records of one value: one more than fit below a header.
  TFileBuilder file;
  file.Head().String("T").Long(1).Long(1048576).Byte(0).String("A");
  std::string bytes = file.TakeBytes();
  for (int i = 0; i < 1048575; ++i) bytes += std::string("\0\0\0\0\0\0\0\0", 8);
  bytes += std::string("\0\0\0\0\x04\0\0\0last", 12);
  WriteFile(Dir_ / "many.cvt", bytes);
  TConsoleRun result = Run({"--xlsx", "many.cvt", "out.xlsx"});
  EXPECT_EQ(result.Words, kBanner +
                              "The workbook holds 2 worksheets, 1,048,575 records in each but "
                              "the last.\r\nConversion complete.\r\n");
  EXPECT_EQ(result.ExitCode, 0);
  const std::string workbook = ReadFile(Dir_ / "out.xlsx");
  EXPECT_NE(workbook.find("xl/worksheets/sheet2.xml"), std::string::npos);
  EXPECT_EQ(workbook.find("xl/worksheets/sheet3.xml"), std::string::npos);
  EXPECT_EQ(Run({"--xlsx", "--no-header", "many.cvt", "one.xlsx"}).Words,
            kBanner + "Conversion complete.\r\n");
  EXPECT_EQ(ReadFile(Dir_ / "one.xlsx").find("xl/worksheets/sheet2.xml"), std::string::npos);
}

// What a worksheet cannot hold is refused with the limit, the record and the
// field, before a workbook takes the output's name.
TEST_F(Cvt2CsvXlsx, RefusesWhatAWorksheetCannotHold) {
  if (!HasWorkbooks()) GTEST_SKIP() << "built without workbook output";
  TTable wide{"T", {}, {{}}};
  for (int j = 1; j <= 16385; ++j) {
    wide.Fields.push_back({"F" + std::to_string(j), 0});
    wide.Records[0].push_back("v");
  }
  // 4,680 literal escapes of 7 characters: 32,760 shown, within the limit
  // until each escape's underscore is kept as text.
  std::string escapes;
  for (int i = 0; i < 4680; ++i) escapes += "_x0041_";
  const struct {
    const char* What;
    TTable Table;
    std::string Reason;
  } cases[] = {
      {"more fields than columns", wide,
       "Field 16385: more fields than a worksheet has columns (16,384)"},
      {"a long field name",
       {"T", {{"Title", 0}, {std::string(32768, 'n'), 0}}, {{"a", "b"}}},
       "Field name 2: 32,768 characters, more than a worksheet cell holds (32,767)"},
      {"a value longer once its escapes are kept",
       {"T", {{"Title", 0}, {"Notes", 0}}, {{"a", "_x0041_"}, {"b", escapes.substr(0, 32760)}}},
       "Record 2, field Notes: 32,760 characters, which the workbook writer cannot hold in a cell "
       "once its \"_x\" sequences are kept as text"},
  };
  for (const auto& c : cases) {
    WriteFile(Dir_ / "odd.cvt", BuildFile(c.Table));
    TConsoleRun result = Run({"--xlsx", "odd.cvt", "out.xlsx"});
    EXPECT_EQ(result.Words,
              kBanner + "Cannot write workbook file.\r\n" + c.Reason + "\r\n" + kUseCsv)
        << c.What;
    EXPECT_EQ(result.ExitCode, 1) << c.What;
    EXPECT_FALSE(fs::exists(Dir_ / "out.xlsx")) << c.What;
  }
}

TEST_F(Cvt2CsvXlsx, RefusesWhatCannotGoTogether) {
  const struct {
    std::vector<std::string> Args;
    std::string Line;
  } cases[] = {
      {{"--xlsx", "in.cvt", "-"}, "A workbook cannot be written to standard output."},
      {{"--xlsx", "--csv", "in.cvt", "out.xlsx"}, "--xlsx and --csv cannot be used together."},
      {{"--bom", "in.cvt", "out.csv"},
       "--bom needs --csv: only the spreadsheet dialect is in UTF-8."},
      {{"--bom", "--xlsx", "in.cvt", "out.csv"}, "--bom is for a CSV file, not a workbook."},
  };
  for (const auto& c : cases) {
    TConsoleRun result = Run(c.Args);
    if (!HasWorkbooks() && std::find(c.Args.begin(), c.Args.end(), "--xlsx") != c.Args.end()) {
      EXPECT_EQ(result.Words, kBanner + "This cvt2csv was built without workbook output.\r\n");
      continue;
    }
    EXPECT_EQ(result.Words, kBanner + c.Line + "\r\n");
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_FALSE(fs::exists(Dir_ / "out.xlsx"));
    EXPECT_FALSE(fs::exists(Dir_ / "out.csv"));
  }
}

TEST_F(Cvt2CsvXlsx, ByteOrderMarkComesFirstInAUtf8Csv) {
  EXPECT_EQ(Run({"--csv", "--bom", "--charset=CP1252", "in.cvt", "out.csv"}).Words, kConverted);
  EXPECT_EQ(ReadFile(Dir_ / "out.csv"),
            "\xEF\xBB\xBFTitle,Year\r\n\"Alpha, the first\",1999\r\n\"Be;ta\r\n\",\r\n");
}

}  // namespace
