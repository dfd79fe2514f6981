// What only the Windows program has: sharing modes, drive letters and backslashes.
#include <gtest/gtest.h>

#include <string>

#include "cvt2csv/testing/e2e_fixture.h"
#include "platform/platform.h"

namespace {

using namespace cvt2csv::testing;

class Cvt2CsvWindows : public Cvt2Csv {};

TEST_F(Cvt2CsvWindows, InputHeldByAnotherProgramIsRefused) {
  auto held = platform::OpenInputFile((Dir_ / "in.cvt").string());
  ASSERT_NE(held, nullptr);
  auto result = Run({"in.cvt", "out.csv"});
  EXPECT_EQ(result.Stdout, kBanner + "Cannot load database.\r\n");
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_FALSE(fs::exists(Dir_ / "out.csv"));
}

TEST_F(Cvt2CsvWindows, TakesPathsWithDriveLettersAndBackslashes) {
  const std::string dir = fs::absolute(Dir_).make_preferred().string();
  ASSERT_EQ(dir[1], ':');
  ASSERT_NE(dir.find('\\'), std::string::npos);
  auto result = Run({dir + "\\in.cvt", dir + "\\out.csv", ","});
  EXPECT_EQ(result.Stdout, kBanner + "Conversion complete.\r\n");
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(ReadFile(Dir_ / "out.csv"), "Title,Year\r\nAlpha\\, the first,1999\r\nBe\\;ta\\n,\r\n");
}

TEST_F(Cvt2CsvWindows, MissingFolderOnADriveGetsNoFile) {
  const std::string dir = fs::absolute(Dir_).make_preferred().string();
  auto result = Run({dir + "\\in.cvt", dir + "\\missing\\out.csv"});
  EXPECT_EQ(result.Stdout, kBanner + "Cannot write CSV file.\r\n");
  EXPECT_EQ(result.ExitCode, 1);
}

}  // namespace
