// Rescuing a damaged catalog with --recover, and when it is dropped on the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cvt2csv/testing/e2e_fixture.h"
#include "qrl2/qrl2.h"
#include "qrl2/testing/file_builder.h"

namespace {

using namespace cvt2csv::testing;
using platform::testing::TRunResult;
using qrl2::testing::TFileBuilder;

// Six records, the fourth with a length that cannot be: it and the one
// before it are dropped, and reading goes on at the fifth, "Solaris".
std::string Damaged(size_t& from, size_t& to) {
  TFileBuilder file;
  file.Head().String("Movies").Long(1).Long(6).Byte(0).String("Title");
  file.Prefix().String("Metropolis");
  file.Prefix().String("Nosferatu");
  from = file.Bytes().size();
  file.Prefix().String("M");
  file.Long(7).StringWithLength(-9, "");
  to = file.Bytes().size();
  file.Prefix().String("Solaris").Prefix().String("Stalker").Prefix().String("Ran");
  return file.Bytes();
}

class Cvt2CsvRecover : public Cvt2Csv {
 protected:
  void SetUp() override {
    Cvt2Csv::SetUp();
    WriteFile(Dir_ / "damaged.cvt", Damaged(From_, To_));
    Stretch_ =
        "Recovered 5 of 6 records; the catalog is damaged.\r\n"
        "Damaged after record 2, \"Nosferatu\"; reading again at record 3, \"Solaris\" "
        "(bytes " +
        std::to_string(From_) + " to " + std::to_string(To_) + ").\r\n";
  }
  size_t From_ = 0;
  size_t To_ = 0;
  std::string Stretch_;
};

TEST_F(Cvt2CsvRecover, WritesWhatCanBeReadAndSaysWhatIsLost) {
  TRunResult refused = Run({"damaged.cvt", "out.csv"});
  EXPECT_EQ(refused.Stdout, kBanner +
                                "Cannot load database.\r\nThe file ends early or is damaged: "
                                "--recover writes the records that can still be read.\r\n");
  EXPECT_EQ(refused.ExitCode, 1);
  const std::string records = "Title\r\nMetropolis\r\nNosferatu\r\nSolaris\r\nStalker\r\nRan\r\n";
  const struct {
    std::vector<std::string> Args;
    std::string Stdout;
  } cases[] = {
      {{"--recover", "damaged.cvt", "out.csv"}, kBanner + Stretch_},
      {{"--recover", "--quiet", "damaged.cvt", "out.csv"}, Stretch_},
      {{"--recover", "--csv", "damaged.cvt", "out.csv"}, kBanner + Stretch_},
  };
  for (const auto& c : cases) {
    fs::remove(Dir_ / "out.csv");
    TRunResult result = Run(c.Args);
    EXPECT_EQ(result.Stdout, c.Stdout) << c.Args[1];
    EXPECT_EQ(result.ExitCode, 3) << c.Args[1];
    EXPECT_EQ(ReadFile(Dir_ / "out.csv"), records) << c.Args[1];
  }
  // To standard output, the lines go to standard error.
  TRunResult piped = RunWithErrors({"--recover", "--quiet", "damaged.cvt", "-"});
  EXPECT_EQ(piped.Stdout, records);
  EXPECT_EQ(piped.Stderr, Stretch_);
  EXPECT_EQ(piped.ExitCode, 3);
  TRunResult info = Run({"--info", "--recover", "damaged.cvt"});
  EXPECT_EQ(
      info.Stdout,
      kBanner + "Table: Movies\r\nRecords: 5\r\nFields: 1\r\n1: Title (STRING)\r\n" + Stretch_);
  EXPECT_EQ(info.ExitCode, 3);
  if (qrl2::TQrl2::CanSaveToXlsx()) {
    EXPECT_EQ(Run({"--recover", "--xlsx", "damaged.cvt", "out.xlsx"}).ExitCode, 3);
    EXPECT_EQ(ReadFile(Dir_ / "out.xlsx").substr(0, 2), "PK");
  }
}

// A whole catalog gives what it gives without --recover.
TEST_F(Cvt2CsvRecover, AWholeCatalogIsConvertedAsWithout) {
  TRunResult plain = Run({"in.cvt", "plain.csv"});
  TRunResult rescued = Run({"--recover", "in.cvt", "rescued.csv"});
  EXPECT_EQ(rescued.Stdout, plain.Stdout);
  EXPECT_EQ(rescued.ExitCode, 0);
  EXPECT_EQ(ReadFile(Dir_ / "rescued.csv"), ReadFile(Dir_ / "plain.csv"));
}

// Dropped on the program, a damaged catalog is rescued into a workbook whose
// name says so.
TEST_F(Cvt2CsvRecover, ADroppedDamagedCatalogIsRescued) {
  if (!qrl2::TQrl2::CanSaveToXlsx()) GTEST_SKIP() << "built without workbook output";
  platform::testing::TScopedTempDir beside(kWindows ? fs::current_path()
                                                    : fs::temp_directory_path());
  const std::string dir =
      fs::absolute(beside.Path()).make_preferred().string() + (kWindows ? "\\" : "/");
  fs::copy_file(Dir_ / "damaged.cvt", beside.Path() / "movies.cvt");
  TRunResult result = Run({dir + "movies.cvt"}, {}, CVT2CSV_OWN_WINDOW_BINARY);
  EXPECT_EQ(result.Stdout, kBanner + dir + "movies.cvt -> " + dir + "movies (recovered).xlsx\r\n" +
                               Stretch_ + "\r\nPress Enter to close this window.\r\n");
  EXPECT_EQ(result.ExitCode, 3);
  EXPECT_EQ(ReadFile(beside.Path() / "movies (recovered).xlsx").substr(0, 2), "PK");
}

}  // namespace
