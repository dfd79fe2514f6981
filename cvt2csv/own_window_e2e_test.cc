// Started from the file manager: a double-click, or catalogs dropped on the
// program, in a console window of its own that closes when it ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cvt2csv/testing/e2e_fixture.h"
#include "qrl2/qrl2.h"

namespace {

using namespace cvt2csv::testing;
using platform::testing::TRunResult;

const std::string kPressEnter = "Press Enter to close this window.\r\n";

class Cvt2CsvOwnWindow : public Cvt2Csv {
 protected:
  TRunResult RunInOwnWindow(const std::vector<std::string>& args) {
    return Run(args, {}, CVT2CSV_OWN_WINDOW_BINARY);
  }
};

TEST_F(Cvt2CsvOwnWindow, DroppedCatalogsBecomeWorkbooksBesideThem) {
  if (!qrl2::TQrl2::CanSaveToXlsx()) GTEST_SKIP() << "built without workbook output";
  const std::string dir = fs::absolute(Dir_).make_preferred().string() + (kWindows ? "\\" : "/");
  fs::copy_file(Dir_ / "in.cvt", Dir_ / "second.cvt");
  WriteFile(Dir_ / "in.xlsx", "a file of the user's");
  TRunResult result = RunInOwnWindow({dir + "in.cvt", dir + "second.cvt"});
  EXPECT_EQ(result.Stdout, kBanner + dir + "in.cvt -> " + dir + "in (2).xlsx\r\n" +
                               "Conversion complete.\r\n\r\n" + dir + "second.cvt -> " + dir +
                               "second.xlsx\r\nConversion complete.\r\n\r\n" + kPressEnter);
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(ReadFile(Dir_ / "in.xlsx"), "a file of the user's");
  EXPECT_EQ(ReadFile(Dir_ / "in (2).xlsx").substr(0, 2), "PK");
  EXPECT_EQ(ReadFile(Dir_ / "second.xlsx").substr(0, 2), "PK");
}

TEST_F(Cvt2CsvOwnWindow, OtherwiseArgumentsMeanWhatTheyMeanInATerminal) {
  TRunResult clicked = RunInOwnWindow({});
  EXPECT_EQ(clicked.Stdout, kBanner + kUsage + kPressEnter);
  EXPECT_EQ(clicked.ExitCode, 2);
  TRunResult named = RunInOwnWindow({"in.cvt", "out.csv"});
  EXPECT_EQ(named.Stdout, kBanner + "Conversion complete.\r\n" + kPressEnter);
  EXPECT_EQ(ReadFile(Dir_ / "out.csv"), "Title;Year\r\nAlpha, the first;1999\r\nBe\\;ta\\n;\r\n");
}

}  // namespace
