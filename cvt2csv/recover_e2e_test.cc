// Rescuing a damaged catalog with --recover, and when it is dropped on the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cvt2csv/testing/e2e_fixture.h"
#include "qrl2/qrl2.h"
#include "qrl2/testing/file_builder.h"
#include "qrl2/testing/fixtures.h"
#include "qrl2/xlsx/xlsx_writer.h"
#include "util/thousands.h"

namespace {

// What --info says of the page of a catalog of ASCII text, where the
// Windows system's page is CP1252.
const std::string kAsciiPage = platform::kWindows
                                   ? "Code page: CP1252 (the system's)\r\n"
                                   : "Code page: CP1252 (any: the text is ASCII)\r\n";

using namespace cvt2csv::testing;
using platform::testing::TRunResult;
using qrl2::testing::TFileBuilder;

// Seven records, the fourth with a length that cannot be: it is lost, and
// so are the records on either side of it, "M" and "Solaris", which no
// record vouches for on that side.
std::string Damaged(size_t& from, size_t& to) {
  TFileBuilder file;
  file.Head().String("Movies").Long(1).Long(7).Byte(0).String("Title");
  file.Prefix().String("Metropolis");
  file.Prefix().String("Nosferatu");
  from = file.Bytes().size();
  file.Prefix().String("M");
  file.Long(7).StringWithLength(-9, "");
  file.Prefix().String("Solaris");
  to = file.Bytes().size();
  file.Prefix().String("Stalker").Prefix().String("Ran");
  return file.Bytes();
}

class Cvt2CsvRecover : public Cvt2Csv {
 protected:
  void SetUp() override {
    Cvt2Csv::SetUp();
    WriteFile(Dir_ / "damaged.cvt", Damaged(From_, To_));
    Stretch_ =
        "Recovered 4 of 7 records; the catalog is damaged.\r\n"
        "Damaged between rows 2 (\"Nosferatu\") and 3 (\"Stalker\") of the output: bytes " +
        std::to_string(From_) + " to " + std::to_string(To_) + ", 3 records lost";
  }
  // The stretch's line, which tells where "M" and "Solaris", whole records
  // that no record vouches for on one side, went: `in`, or nowhere.
  std::string StretchIn(const std::string& in) const {
    return Stretch_ + ", 2 of them " +
           (in.empty() ? "unsure and not written" : "set aside in " + in) + ".\r\n";
  }
  size_t From_ = 0;
  size_t To_ = 0;
  std::string Stretch_;
};

TEST_F(Cvt2CsvRecover, WritesWhatCanBeReadAndSaysWhatIsLost) {
  TConsoleRun refused = Run({"damaged.cvt", "out.csv"});
  EXPECT_EQ(refused.Words, kBanner +
                               "Cannot load database.\r\ndamaged.cvt ends early or is damaged: "
                               "--recover writes the records that can still be read.\r\n");
  EXPECT_EQ(refused.ExitCode, 1);
  const std::string records = "Title\r\nMetropolis\r\nNosferatu\r\nStalker\r\nRan\r\n";
  const std::string unsure = "Title\r\nM\r\nSolaris\r\n";
  const std::string beside = StretchIn("out (unsure).csv");
  const struct {
    std::vector<std::string> Args;
    std::string Stdout;
  } cases[] = {
      {{"--recover", "damaged.cvt", "out.csv"}, kBanner + beside},
      {{"--recover", "--quiet", "damaged.cvt", "out.csv"}, beside},
      {{"--recover", "--csv", "damaged.cvt", "out.csv"}, kBanner + beside},
  };
  for (const auto& c : cases) {
    fs::remove(Dir_ / "out.csv");
    fs::remove(Dir_ / "out (unsure).csv");
    TConsoleRun result = Run(c.Args);
    EXPECT_EQ(result.Words, c.Stdout) << c.Args[1];
    EXPECT_EQ(result.ExitCode, 3) << c.Args[1];
    EXPECT_EQ(ReadFile(Dir_ / "out.csv"), records) << c.Args[1];
    EXPECT_EQ(ReadFile(Dir_ / "out (unsure).csv"), unsure) << c.Args[1];
  }
  // To standard output, the lines go to standard error.
  TConsoleRun piped = RunWithErrors({"--recover", "--quiet", "damaged.cvt", "-"});
  EXPECT_EQ(piped.Stdout, records);
  EXPECT_EQ(piped.Words, StretchIn(""));
  EXPECT_EQ(piped.ExitCode, 3);
  // The description is data, the rescue's lines words: one console on
  // Windows, two streams on POSIX.
  TConsoleRun info = Run({"--info", "--recover", "damaged.cvt"});
  const std::string described =
      "Table: Movies\r\nRecords: 4\r\nFields: 1\r\n1: Title (STRING)\r\n" + kAsciiPage;
  EXPECT_EQ(kWindows ? info.Stdout : info.Words + info.Stdout,
            kWindows ? kBanner + described + StretchIn("") : kBanner + StretchIn("") + described);
  EXPECT_EQ(info.ExitCode, 3);
  if (qrl2::CanWriteXlsx()) {
    EXPECT_EQ(Run({"--recover", "--xlsx", "damaged.cvt", "out.xlsx"}).ExitCode, 3);
    EXPECT_EQ(ReadFile(Dir_ / "out.xlsx").substr(0, 2), "PK");
  }
}

// A copy that stopped early but kept its size: its last records are empty
// records of zeros. Converted as the format says, with a line that says so;
// a rescue leaves them out.
TEST_F(Cvt2CsvRecover, AZeroedTailIsToldAndARescueLeavesItOut) {
  qrl2::testing::TTable table = qrl2::testing::Movies();
  for (int i = 0; i < 100; ++i) table.Records.push_back({"", "", ""});
  qrl2::testing::TLayout zeros;
  zeros.ZeroFiller = true;
  const std::string bytes = qrl2::testing::BuildFile(table, zeros);
  WriteFile(Dir_ / "tail.cvt", bytes);
  const std::string tail =
      "The last 100 records are empty and the file ends in zeros: the catalog may be damaged, "
      "and --recover leaves such records out.\r\n";
  const struct {
    std::vector<std::string> Args;
    std::string Stdout;
    int ExitCode;
  } cases[] = {
      {{"tail.cvt", "out.csv"}, kConverted + tail, 0},
      {{"--quiet", "tail.cvt", "out.csv"}, tail, 0},
      {{"--info", "tail.cvt"},
       kWindows ? kBanner + "Table: Movies\r\nRecords: 102\r\n" + tail +
                      "Fields: 3\r\n1: Title (STRING)\r\n2: Year (FLOAT)\r\n3: Notes (STRING)\r\n" +
                      kAsciiPage
                : kBanner + tail + "Table: Movies\r\nRecords: 102\r\n" +
                      "Fields: 3\r\n1: Title (STRING)\r\n2: Year (FLOAT)\r\n3: Notes (STRING)\r\n" +
                      kAsciiPage,
       0},
      {{"--recover", "--quiet", "tail.cvt", "out.csv"},
       "Recovered 2 of 102 records; the catalog is damaged.\r\n"
       "Damaged after row 2 (\"Beta\") of the output, to the end of the catalog: bytes " +
           util::Thousands(bytes.size() - 1600) + " to " + util::Thousands(bytes.size()) +
           ", 100 records lost.\r\n",
       3},
  };
  for (const auto& c : cases) {
    TConsoleRun result = Run(c.Args);
    EXPECT_EQ(result.Console, c.Stdout) << c.Args[0];
    EXPECT_EQ(result.ExitCode, c.ExitCode) << c.Args[0];
  }
}

// A head that counts fewer records than run on to the end of the file, or
// a negative number: the plain conversion writes those it counts and says
// that more follow, a rescue reads them all; both exit 3.
TEST_F(Cvt2CsvRecover, RecordsAfterTheHeadsCountAreToldAndRescued) {
  const std::vector<std::string> titles = {"Metropolis", "Nosferatu", "M", "Solaris", "Ran"};
  for (const int32_t count : {2, -1}) {
    TFileBuilder file;
    file.Head().String("Movies").Long(1).Long(count).Byte(0).String("Title");
    for (const std::string& title : titles) file.Prefix().String(title);
    WriteFile(Dir_ / "count.cvt", file.Bytes());
    const int32_t counted = count < 0 ? 0 : count;
    std::string csv = "Title\r\n";
    for (int32_t r = 0; r < counted; ++r) csv += titles[static_cast<size_t>(r)] + "\r\n";
    const std::string more = std::to_string(5 - counted);
    TConsoleRun plain = Run({"count.cvt", "plain.csv"});
    EXPECT_EQ(plain.Words, kConverted + "The catalog holds " + more +
                               " more records than its head counts (" + std::to_string(counted) +
                               "), left out here: the head is damaged, and --recover reads "
                               "them.\r\n")
        << count;
    EXPECT_EQ(plain.ExitCode, 3) << count;
    EXPECT_EQ(ReadFile(Dir_ / "plain.csv"), csv) << count;
    TConsoleRun rescued = Run({"--recover", "--quiet", "count.cvt", "rescued.csv"});
    EXPECT_EQ(rescued.Words, "Recovered 5 records, " + more +
                                 " more than its head counts; the catalog is damaged.\r\n")
        << count;
    EXPECT_EQ(rescued.ExitCode, 3) << count;
    EXPECT_EQ(ReadFile(Dir_ / "rescued.csv"),
              "Title\r\nMetropolis\r\nNosferatu\r\nM\r\nSolaris\r\nRan\r\n")
        << count;
  }
}

// A head that counts more records than the file holds, whole to its end:
// no byte tells whether the file was cut after a record or the count is
// damaged, and the line says both.
TEST_F(Cvt2CsvRecover, AHeadThatCountsMoreThanTheFileHoldsIsToldAtTheEnd) {
  TFileBuilder file;
  file.Head().String("Movies").Long(1).Long(7).Byte(0).String("Title");
  for (const char* title : {"Metropolis", "Nosferatu", "Ran"}) file.Prefix().String(title);
  WriteFile(Dir_ / "short.cvt", file.Bytes());
  TConsoleRun rescued = Run({"--recover", "--quiet", "short.cvt", "out.csv"});
  EXPECT_EQ(rescued.Words,
            "Recovered 3 of 7 records; the catalog is damaged.\r\n"
            "The catalog ends after row 3 (\"Ran\") of the output, at byte " +
                util::Thousands(file.Bytes().size()) +
                ", where its head counts 4 more records: it was cut short, or "
                "its count is damaged.\r\n");
  EXPECT_EQ(rescued.ExitCode, 3);
}

// The title that names a row comes from the file: no control byte of it
// reaches the console, and a long one is cut.
TEST_F(Cvt2CsvRecover, AStretchLineShowsTitlesSafely) {
  TFileBuilder file;
  file.Head().String("Movies").Long(1).Long(7).Byte(0).String("Title");
  file.Prefix().String("One");
  file.Prefix().String("Forged\r\nConversion complete.\x1b[2J" + std::string(100, 'x'));
  const size_t from = file.Bytes().size();
  file.Prefix().String("Two");
  file.Long(7).StringWithLength(-9, "");
  file.Prefix().String("Solaris");
  const size_t to = file.Bytes().size();
  file.Prefix().String("Stalker").Prefix().String("Ran");
  WriteFile(Dir_ / "forged.cvt", file.Bytes());
  TConsoleRun result = Run({"--recover", "--quiet", "forged.cvt", "out.csv"});
  EXPECT_EQ(result.Words,
            "Recovered 4 of 7 records; the catalog is damaged.\r\n"
            "Damaged between rows 2 (\"Forged\\x0D\\x0AConversion complete.\\x1B[2J" +
                std::string(28, 'x') +
                "...\") and 3 "
                "(\"Stalker\") of the output: bytes " +
                std::to_string(from) + " to " + std::to_string(to) +
                ", 3 records lost, 2 of them set aside in out (unsure).csv.\r\n");
  EXPECT_EQ(result.ExitCode, 3);
}

// A whole catalog gives what it gives without --recover.
TEST_F(Cvt2CsvRecover, AWholeCatalogIsConvertedAsWithout) {
  TConsoleRun plain = Run({"in.cvt", "plain.csv"});
  TConsoleRun rescued = Run({"--recover", "in.cvt", "rescued.csv"});
  EXPECT_EQ(rescued.Words, plain.Words);
  EXPECT_EQ(rescued.ExitCode, 0);
  EXPECT_EQ(ReadFile(Dir_ / "rescued.csv"), ReadFile(Dir_ / "plain.csv"));
}

// Dropped on the program, a damaged catalog is rescued into a workbook whose
// name says so.
TEST_F(Cvt2CsvRecover, ADroppedDamagedCatalogIsRescued) {
  if (!qrl2::CanWriteXlsx()) GTEST_SKIP() << "built without workbook output";
  platform::testing::TScopedTempDir beside(kWindows ? fs::current_path()
                                                    : fs::temp_directory_path());
  const std::string dir =
      fs::absolute(beside.Path()).make_preferred().string() + (kWindows ? "\\" : "/");
  fs::copy_file(Dir_ / "damaged.cvt", beside.Path() / "movies.cvt");
  TConsoleRun result = RunWithErrors({dir + "movies.cvt"}, {}, CVT2CSV_OWN_WINDOW_BINARY);
  EXPECT_EQ(result.Stderr, "");
  EXPECT_EQ(result.Stdout, kBanner + dir + "movies.cvt -> " + dir + "movies (recovered).xlsx\r\n" +
                               "4 records went into movies (recovered).xlsx.\r\n" +
                               StretchIn("worksheet \"Movies (unsure)\"") +
                               "\r\nPress Enter to close this window.\r\n");
  EXPECT_EQ(result.ExitCode, 3);
  EXPECT_EQ(ReadFile(beside.Path() / "movies (recovered).xlsx").substr(0, 2), "PK");
}

}  // namespace
