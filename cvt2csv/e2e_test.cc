// Runs the built program in a temporary folder and checks the console bytes,
// the exit code and the files it leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cvt2csv/testing/e2e_fixture.h"

namespace {

using platform::testing::TRunResult;
using namespace cvt2csv::testing;

TEST_F(Cvt2Csv, FewerThanTwoArgumentsPrintsTheUsage) {
  const std::vector<std::vector<std::string>> cases = {
      {}, {"in.cvt"}, {"", "out.csv"}, {"in.cvt", "", "out.csv"}};
  for (const auto& args : cases) {
    TRunResult result = Run(args);
    EXPECT_EQ(result.Stdout, kBanner + kUsage);
    EXPECT_EQ(result.ExitCode, 2);
  }
  EXPECT_FALSE(fs::exists(Dir_ / "out.csv"));
}

TEST_F(Cvt2Csv, ConvertsWithTheChosenSeparator) {
  struct TCase {
    std::vector<std::string> Extra;
    std::string Csv;
  };
  const std::vector<TCase> cases = {
      {{}, "Title;Year\r\nAlpha, the first;1999\r\nBe\\;ta\\n;\r\n"},
      {{""}, "Title;Year\r\nAlpha, the first;1999\r\nBe\\;ta\\n;\r\n"},
      {{",", "ignored"}, "Title,Year\r\nAlpha\\, the first,1999\r\nBe\\;ta\\n,\r\n"},
      {{"|more"}, "Title|Year\r\nAlpha, the first|1999\r\nBe\\;ta\\n|\r\n"},
      {{" x"}, "Title Year\r\nAlpha,\\ the\\ first 1999\r\nBe\\;ta\\n \r\n"},
  };
  for (const TCase& c : cases) {
    std::vector<std::string> args = {"in.cvt", "out.csv"};
    args.insert(args.end(), c.Extra.begin(), c.Extra.end());
    TRunResult result = Run(args);
    EXPECT_EQ(result.Stdout, kBanner + "Conversion complete.\r\n");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(ReadFile(Dir_ / "out.csv"), c.Csv);
  }
}

TEST_F(Cvt2Csv, RefusesSeparatorsThatEscapingUses) {
  for (const char* separator : {"\\", "n", "\r", "\n", "nope"}) {
    TRunResult result = Run({"in.cvt", "out.csv", separator});
    EXPECT_EQ(result.Stdout,
              kBanner + "The separator cannot be a backslash, the letter n, CR or LF.\r\n");
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_FALSE(fs::exists(Dir_ / "out.csv"));
  }
}

TEST_F(Cvt2Csv, RefusedDatabaseTouchesNoOutput) {
  WriteFile(Dir_ / "bad.cvt", "QRX not a database");
  WriteFile(Dir_ / "keep.csv", "earlier output");
  for (const char* input : {"missing.cvt", "bad.cvt", "."}) {
    TRunResult result = Run({input, "out.csv"});
    EXPECT_EQ(result.Stdout, kBanner + "Cannot load database.\r\n");
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_FALSE(fs::exists(Dir_ / "out.csv"));
    EXPECT_EQ(Run({input, "keep.csv"}).ExitCode, 1);
    EXPECT_EQ(ReadFile(Dir_ / "keep.csv"), "earlier output");
  }
}

TEST_F(Cvt2Csv, OutputThatCannotBeCreated) {
  TRunResult result = Run({"in.cvt", "missing/out.csv"});
  EXPECT_EQ(result.Stdout, kBanner + "Cannot write CSV file.\r\n");
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_FALSE(fs::exists(Dir_ / "missing"));
}

TEST_F(Cvt2Csv, FullDiskIsReportedAsAFailure) {
  if (!HasFullDevice()) GTEST_SKIP() << "no full device here";
  TRunResult result = Run({"in.cvt", kFullDevice});
  EXPECT_EQ(result.Stdout, kBanner + "Database conversion error: " + kDiskFull + "\r\n");
  EXPECT_EQ(result.ExitCode, 1);
}

TEST_F(Cvt2Csv, ConvertsTheBundledSample) {
  const std::string examples = std::string(CVT2CSV_SOURCE_DIR) + "/examples/";
  TRunResult result = Run({examples + "catalog.cvt", "catalog.csv"});
  EXPECT_EQ(result.Stdout, kBanner + "Conversion complete.\r\n");
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(ReadFile(Dir_ / "catalog.csv"), ReadFile(examples + "catalog.csv"));
}

}  // namespace
