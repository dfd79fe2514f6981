// Runs the built program in a temporary folder and checks the console bytes,
// the exit code and the files it leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/testing/subprocess.h"
#include "qrl2/testing/file_builder.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::TRunResult;

// The expected console texts below all begin with these exact bytes, blank line included, so a
// test appends only what its own case adds.
const std::string kBanner =
    "CVT2CSV database converter.\r\n"
    "Version 1.0.0, free software under the MIT License.\r\n"
    "This program was made to easily convert Cinevault databases to CSV files,\r\n"
    "but it can be used to convert any Quorlin file.\r\n"
    "\r\n";
const std::string kUsage =
    "Please specify input and output filename.\r\n"
    "You can also specify a separator character\r\n"
    "(if none is specified, \";\" will be used)\r\n"
    "\r\n"
    "e.g.:\r\n"
    "cvt2csv.exe catalog.cvt catalog.csv ;\r\n";

// Binary mode keeps CR LF as it is on every system. A file that cannot be opened reads as an empty
// string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole file. The stream closes on return, so the bytes are written out before the
// program is started.
void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Gives each test its own folder with a small catalog, in.cvt. Run starts the program inside that
// folder, so a bare file name in the arguments and Dir_ / name in a check mean the same file.
class Cvt2Csv : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir_ = fs::temp_directory_path() /
           ("cvt2csv_e2e_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that was killed before TearDown may have left an out.csv here, which would fail the
    // checks that no output exists.
    fs::remove_all(Dir_);
    fs::create_directories(Dir_);
    // The values give escaping something to do: a comma and spaces in the first title, a semicolon
    // and a line end in the second. The empty second year shows that an empty field still gets its
    // separator.
    WriteFile(Dir_ / "in.cvt",
              qrl2::testing::BuildFile({"Movies",
                                        {{"Title", 0}, {"Year", 1}},
                                        {{"Alpha, the first", "1999"}, {"Be;ta\r\n", ""}}}));
  }
  void TearDown() override { fs::remove_all(Dir_); }

  TRunResult Run(const std::vector<std::string>& args) {
    platform::testing::TRunOptions options;
    options.WorkingDirectory = Dir_.string();
    TRunResult result = platform::testing::Run(CVT2CSV_BINARY, args, options);
    // These hold for every run, whatever its outcome: even failures are told on standard output.
    // They do not stop the test, so the caller still gets the result to compare.
    EXPECT_EQ(result.Signal, 0);
    EXPECT_EQ(result.Stderr, "");
    return result;
  }

  fs::path Dir_;
};

TEST_F(Cvt2Csv, FewerThanTwoArgumentsPrintsTheUsage) {
  // An empty name does not count, and a later argument does not move up into its place: in the
  // last case out.csv must not become the output.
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
    // From the second case on, out.csv exists already, so the run must also replace an earlier
    // output.
    TRunResult result = Run(args);
    EXPECT_EQ(result.Stdout, kBanner + "Conversion complete.\r\n");
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(ReadFile(Dir_ / "out.csv"), c.Csv);
  }
}

TEST_F(Cvt2Csv, RefusesSeparatorsThatEscapingUses) {
  // "nope" is refused for its first byte, n: an escaped n would look the same as the \n that
  // stands for a line end.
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
    // The catalog has to be loaded before the output is opened for writing, or a refused input
    // would already have emptied keep.csv.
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
  // On Linux this device can be opened but fails each write with error 28, no space left. The
  // failure thus comes during the conversion, not when the output is created.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  TRunResult result = Run({"in.cvt", "/dev/full"});
  EXPECT_EQ(result.Stdout, kBanner + "Database conversion error: I/O error 28\r\n");
  EXPECT_EQ(result.ExitCode, 1);
}

TEST_F(Cvt2Csv, ConvertsTheBundledSample) {
  const std::string examples = std::string(CVT2CSV_SOURCE_DIR) + "/examples/";
  // The input is named by its path in the source tree, the output by a bare name, so the result
  // lands in the test's folder and the bundled catalog.csv stays as the reference.
  TRunResult result = Run({examples + "catalog.cvt", "catalog.csv"});
  EXPECT_EQ(result.Stdout, kBanner + "Conversion complete.\r\n");
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(ReadFile(Dir_ / "catalog.csv"), ReadFile(examples + "catalog.csv"));
}

}  // namespace
