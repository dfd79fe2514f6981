// Runs the built program in a temporary folder and checks the console bytes,
// the exit code and the files it leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cvt2csv/testing/e2e_fixture.h"
#include "platform/console.h"

namespace {

using platform::testing::TRunResult;
using namespace cvt2csv::testing;

// An empty argument is not skipped: were it dropped from in.cvt, "", out.csv, two names would
// remain and the catalog would be converted. The case expects the usage and exit code 2 instead,
// as with a single name.
TEST_F(Cvt2Csv, FewerThanTwoArgumentsPrintsTheUsage) {
  const std::vector<std::vector<std::string>> cases = {
      {}, {"in.cvt"}, {"", "out.csv"}, {"in.cvt", "", "out.csv"}};
  for (const auto& args : cases) {
    TConsoleRun result = Run(args);
    EXPECT_EQ(result.Words, kBanner + kUsage);
    EXPECT_EQ(result.ExitCode, 2);
  }
  EXPECT_FALSE(fs::exists(Dir_ / "out.csv"));
}

// The extra arguments follow the output name. None, or an empty one, gives ";"; of a longer one
// only the first byte counts, so "|more" separates with "|"; an argument after the separator
// changes nothing. A separator inside a value gets a backslash: the comma in "Alpha, the first" is
// escaped only when "," separates, its spaces only when a space does. The semicolon of the second
// title is escaped under every separator here.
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
    TConsoleRun result = Run(args);
    EXPECT_EQ(result.Words, kBanner + "Conversion complete.\r\n");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(ReadFile(Dir_ / "out.csv"), c.Csv);
  }
}

// "nope" is refused for its first byte alone, the same rule that lets "|more" pass above. The
// refusal comes while the command line is being settled, before the catalog is loaded, hence exit
// code 2 and no output.
TEST_F(Cvt2Csv, RefusesSeparatorsThatEscapingUses) {
  for (const char* separator : {"\\", "n", "\r", "\n", "nope"}) {
    TConsoleRun result = Run({"in.cvt", "out.csv", separator});
    EXPECT_EQ(result.Words,
              kBanner + "The separator cannot be a backslash, the letter n, CR or LF.\r\n");
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_FALSE(fs::exists(Dir_ / "out.csv"));
  }
}

// Only the catalog cut by three bytes is offered --recover: its damage is confined to the records,
// while the others give no table to take records from.
TEST_F(Cvt2Csv, RefusedDatabaseSaysWhyAndTouchesNoOutput) {
  const std::string catalog = ReadFile(Dir_ / "in.cvt");
  WriteFile(Dir_ / "bad.cvt", "QRX not a database");
  WriteFile(Dir_ / "cut.cvt", catalog.substr(0, catalog.size() - 3));
  WriteFile(Dir_ / "none.cvt", qrl2::testing::TFileBuilder({1, 0, 0}).Head().Bytes());
  WriteFile(Dir_ / "block.cvt", qrl2::testing::TFileBuilder({1, 1, 1}).Head().Bytes());
  WriteFile(Dir_ / "keep.csv", "earlier output");
  // The reason names the file given.
  const struct {
    const char* Input;
    const char* Reason;
  } cases[] = {
      {"missing.cvt", "missing.cvt does not exist: check its name and folder."},
      {"missing/in.cvt", "missing/in.cvt does not exist: check its name and folder."},
      {".", ". is a folder, not a catalog file."},
      {"bad.cvt", "bad.cvt is not a catalog of this format."},
      {"cut.cvt",
       "cut.cvt ends early or is damaged: --recover writes the records that can still be read."},
      {"none.cvt", "none.cvt holds no tables."},
      {"block.cvt", "The first block of block.cvt is not a table."},
  };
  for (const auto& c : cases) {
    TConsoleRun result = Run({c.Input, "out.csv"});
    EXPECT_EQ(result.Words, kBanner + "Cannot load database.\r\n" + std::string(c.Reason) + "\r\n");
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_FALSE(fs::exists(Dir_ / "out.csv"));
    // A second run aims at a file that already exists. Loading comes before saving, so a failed
    // load must leave its bytes as they were.
    EXPECT_EQ(Run({c.Input, "keep.csv"}).ExitCode, 1);
    EXPECT_EQ(ReadFile(Dir_ / "keep.csv"), "earlier output");
  }
}

TEST_F(Cvt2Csv, ACatalogThatMayNotBeReadSaysSo) {
  if (kWindows) GTEST_SKIP() << "POSIX permission bits";
  // The other user must be able to enter the folder and write there, so that the mode of in.cvt is
  // the one thing that can stop the run.
  fs::permissions(Dir_, fs::perms::all, fs::perm_options::add);
  fs::permissions(Dir_ / "in.cvt", fs::perms::none);
  platform::testing::TRunOptions user;
  // Permission bits do not hold root back, so a test run as root would read the file anyway.
  user.Unprivileged = true;
  TConsoleRun result = Run({"in.cvt", "out.csv"}, user);
  EXPECT_EQ(result.Words, kBanner + "Cannot load database.\r\nAccess to in.cvt is denied.\r\n");
  EXPECT_EQ(result.ExitCode, 1);
}

// The reason follows, where it is known; the output's folder stays as it was.
TEST_F(Cvt2Csv, OutputThatCannotBeCreatedSaysWhy) {
  fs::create_directory(Dir_ / "folder.csv");
  const struct {
    const char* Output;
    const char* Reason;
  } cases[] = {
      {"missing/out.csv",
       "The folder of missing/out.csv does not exist: check the output's name.\r\n"},
      {"folder.csv", "folder.csv is a folder.\r\n"},
  };
  for (const auto& c : cases) {
    TConsoleRun result = Run({"in.cvt", c.Output});
    EXPECT_EQ(result.Words, kBanner + "Cannot write CSV file.\r\n" + c.Reason) << c.Output;
    EXPECT_EQ(result.ExitCode, 1) << c.Output;
  }
  EXPECT_FALSE(fs::exists(Dir_ / "missing"));
  // Anything written into the folder under a temporary name and left behind would show here.
  EXPECT_TRUE(fs::is_empty(Dir_ / "folder.csv"));
}

// This failure comes while saving, not while creating the output, so the outcome line differs from
// "Cannot write CSV file."
TEST_F(Cvt2Csv, FullDiskIsReportedAsAFailure) {
  if (!HasFullDevice()) GTEST_SKIP() << "no full device here";
  TConsoleRun result = Run({"in.cvt", kFullDevice});
  EXPECT_EQ(result.Words, kBanner + "Database conversion error: " + kDiskFull + "\r\n");
  EXPECT_EQ(result.ExitCode, 1);
}

TEST_F(Cvt2Csv, ConvertsTheBundledSample) {
  const std::string examples = std::string(CVT2CSV_SOURCE_DIR) + "/examples/";
  TConsoleRun result = Run({examples + "catalog.cvt", "catalog.csv"});
  EXPECT_EQ(result.Words, kBanner + "Conversion complete.\r\n");
  EXPECT_EQ(result.ExitCode, 0);
  // The comparison is byte for byte, so a change to the plain dialect's output needs a new
  // examples/catalog.csv too.
  EXPECT_EQ(ReadFile(Dir_ / "catalog.csv"), ReadFile(examples + "catalog.csv"));
}

}  // namespace

namespace {

// The program's lines end as the system's tools read lines; the CSV keeps
// CR LF wherever it goes.
TEST_F(Cvt2Csv, ConsoleLinesEndAsTheSystemsDo) {
  const std::string eol(platform::kConsoleLineEnd);
  // The last line follows ChoosePage: ASCII text keeps the system's page where there is one, and
  // elsewhere falls back to CP1252 with the reason "any". On Windows this expects an ANSI page of
  // 1252.
  EXPECT_EQ(RunAsItIs({"--quiet", "--info", "in.cvt"}).Stdout,
            "Table: Movies" + eol + "Records: 2" + eol + "Fields: 2" + eol + "1: Title (STRING)" +
                eol + "2: Year (FLOAT)" + eol + "Code page: CP1252 (" +
                (platform::kWindows ? "the system's" : "any: the text is ASCII") + ")" + eol);
  EXPECT_EQ(RunAsItIs({"--quiet", "in.cvt", "-"}).Stdout,
            "Title;Year\r\nAlpha, the first;1999\r\nBe\\;ta\\n;\r\n");
}

}  // namespace
