// No data lost, whatever happens during a conversion: the catalog is only
// read, and a CSV appears whole or not at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cvt2csv/testing/e2e_fixture.h"
#include "qrl2/qrl2.h"
#include "qrl2/sqlite/sqlite_writer.h"
#include "qrl2/testing/fixtures.h"
#include "qrl2/xlsx/xlsx_writer.h"

namespace {

using namespace cvt2csv::testing;
using platform::testing::TRunOptions;
using platform::testing::TRunResult;
using qrl2::testing::BuildFile;
using qrl2::testing::TTable;

const std::string kEarlier = "an earlier, complete CSV\r\n";

class Cvt2CsvSafety : public Cvt2Csv {
 protected:
  // Names in the folder besides the given ones: no temporary file left behind.
  std::vector<std::string> OtherFiles(const std::vector<std::string>& known) const {
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(Dir_)) {
      const std::string name = entry.path().filename().string();
      if (std::find(known.begin(), known.end(), name) == known.end()) others.push_back(name);
    }
    return others;
  }
  // After a run meant to be stopped: where it was (`stopped`), the earlier
  // `output` stays; otherwise it was done first, the output whole and
  // beginning with `start`. Either way nothing else is left.
  void ExpectStoppedOrDone(bool stopped, const TRunResult& result, const std::string& output,
                           std::string_view start, const std::vector<std::string>& known,
                           const std::string& what) const {
    if (stopped) {
      EXPECT_EQ(ReadFile(Dir_ / output), kEarlier) << what;
    } else {
      EXPECT_EQ(result.ExitCode, 0) << what;  // Done before the stop came.
      EXPECT_EQ(ReadFile(Dir_ / output).substr(0, start.size()), start) << what;
    }
    EXPECT_EQ(OtherFiles(known), std::vector<std::string>{}) << what;
  }

#ifndef _WIN32
  // Runs the program on `args` in the test's folder and sends it `signal`
  // as soon as the output in the making (the last argument, staged under a
  // name that begins with "." and the output's) holds `size` bytes or more.
  // The library's own temporary files are not waited for: they have a name
  // only for the instant between being made and being unlinked.
  TRunResult RunStopped(const std::vector<std::string>& args, uintmax_t size, int signal) {
    const std::string staged = "." + args.back() + ".";
    TRunOptions interrupted;
    interrupted.InterruptSignal = signal;
    interrupted.InterruptWhen = [&] {
      for (const auto& entry : fs::directory_iterator(Dir_)) {
        const std::string name = entry.path().filename().string();
        std::error_code error;
        if (name.compare(0, staged.size(), staged) == 0 &&
            fs::file_size(entry.path(), error) >= size && !error) {
          return true;
        }
      }
      return false;
    };
    interrupted.WorkingDirectory = Dir_.string();
    return platform::testing::Run(platform::testing::BesideThisProgram(CVT2CSV_BINARY), args,
                                  interrupted);
  }
#endif

  // A catalog whose CSV takes a while to write.
  void WriteLargeCatalog(const std::string& name) {
    TTable table = qrl2::testing::Movies();
    table.Records.assign(300000, {"A title that takes some room", "1999", "Two\r\nlines"});
    WriteFile(Dir_ / name, BuildFile(table));
  }
  // Whose workbook is a few megabytes, its titles too varied to compress
  // much: quick to write as a workbook, and larger than the limits below.
  void WriteWorkbookCatalog(const std::string& name) {
    TTable table = qrl2::testing::Movies();
    uint64_t state = 1;
    for (int i = 0; i < 100000; ++i) {
      std::string title;
      for (int k = 0; k < 32; ++k) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        title += "0123456789abcdef"[state >> 60];
      }
      table.Records.push_back({title, "1999", "Two\r\nlines"});
    }
    WriteFile(Dir_ / name, BuildFile(table));
  }
};

TEST_F(Cvt2CsvSafety, NeverWritesOverTheCatalogItReads) {
  const std::string catalog = ReadFile(Dir_ / "in.cvt");
  std::vector<std::string> outputs = {"in.cvt", "./in.cvt", "sub/../in.cvt"};
  fs::create_directory(Dir_ / "sub");
  if (kWindows) {
    outputs.push_back("IN.CVT");
  } else {
    fs::create_symlink("in.cvt", Dir_ / "link.cvt");
    fs::create_hard_link(Dir_ / "in.cvt", Dir_ / "hard.cvt");
    outputs.push_back("link.cvt");
    outputs.push_back("hard.cvt");
  }
  for (const std::string& output : outputs) {
    TConsoleRun result = Run({"in.cvt", output});
    EXPECT_EQ(
        result.Words,
        kBanner + "The output file is the catalog being read: choose another output name.\r\n")
        << output;
    EXPECT_EQ(result.ExitCode, 2) << output;
    EXPECT_EQ(ReadFile(Dir_ / "in.cvt"), catalog) << output;
  }
}

TEST_F(Cvt2CsvSafety, NeverWritesOverAnotherCatalog) {
  const std::string other = BuildFile(qrl2::testing::Movies());
  WriteFile(Dir_ / "other.cvt", other);
  TConsoleRun result = Run({"in.cvt", "other.cvt"});
  EXPECT_EQ(result.Words,
            kBanner + "The output file is a catalog: choose another output name.\r\n");
  EXPECT_EQ(result.ExitCode, 2);
  EXPECT_EQ(ReadFile(Dir_ / "other.cvt"), other);
}

TEST_F(Cvt2CsvSafety, AFailedRunKeepsTheEarlierFileAndLeavesNoTemporaryOne) {
  // The output replaces the earlier file only when it is whole: here the
  // CSV cannot be made, since one value has no character in the code page.
  WriteFile(Dir_ / "bad.cvt", BuildFile({"T", {{"Notes", 0}}, {{"fine"}, {"a\xAA"}}}));
  WriteFile(Dir_ / "out.csv", kEarlier);
  TConsoleRun result = Run({"--charset=CP1253", "bad.cvt", "out.csv"});
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_EQ(ReadFile(Dir_ / "out.csv"), kEarlier);
  EXPECT_EQ(OtherFiles({"in.cvt", "bad.cvt", "out.csv"}), std::vector<std::string>{});
}

// Past a file-size limit, and on a small file system of its own that fills
// where one can be mounted; the CSV and the workbook alike: the workbook
// library ignores failed writes to its temporary files, and must not hand
// over a cut sheet.
TEST_F(Cvt2CsvSafety, AFailedWriteIsReportedAndKeepsTheEarlierFile) {
  if (kWindows) GTEST_SKIP() << "file-size limits and mounting are POSIX features";
  WriteLargeCatalog("large.cvt");
  WriteWorkbookCatalog("medium.cvt");
  const TMountedFolder disk(Dir_ / "small", "256k");
  struct TFault {
    const char* What;
    std::string Folder;  // Where the output goes.
    uint64_t FileSizeLimit;
    const char* Error;
  };
  std::vector<TFault> faults = {{"a file-size limit", "", 1 << 20, "I/O error 27"}};
  if (disk.Mounted()) faults.push_back({"a full disk", "small/", 0, "I/O error 28"});
  for (const TFault& fault : faults) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"large.cvt", fault.Folder + "out.csv"},
          std::vector<std::string>{"--xlsx", "medium.cvt", fault.Folder + "out.xlsx"},
          std::vector<std::string>{"--sqlite", "--replace", "large.cvt",
                                   fault.Folder + "out.db"}}) {
      if (args[0] == "--xlsx" && !qrl2::CanWriteXlsx()) continue;
      if (args[0] == "--sqlite" && !qrl2::CanWriteSqlite()) continue;
      const std::string& output = args.back();
      const std::string what = std::string(fault.What) + ", " + output;
      WriteFile(Dir_ / output, kEarlier);
      TRunOptions options;
      options.FileSizeLimit = fault.FileSizeLimit;
      TConsoleRun result = Run(args, options);
      EXPECT_EQ(result.Words, kBanner + "Database conversion error: " + fault.Error + "\r\n")
          << what;
      EXPECT_EQ(result.ExitCode, 1) << what;
      EXPECT_EQ(ReadFile(Dir_ / output), kEarlier) << what;
      fs::remove(Dir_ / output);
      // Nothing left behind: no temporary file, no sheet's rows.
      EXPECT_EQ(OtherFiles({"in.cvt", "large.cvt", "medium.cvt", "small"}),
                std::vector<std::string>{})
          << what;
      EXPECT_EQ(std::distance(fs::directory_iterator(Dir_ / "small"), fs::directory_iterator()), 0)
          << what;
    }
  }
}

TEST_F(Cvt2CsvSafety, AnInterruptionRemovesTheFileInTheMaking) {
  if (kWindows) GTEST_SKIP() << "POSIX signals";
#ifndef _WIN32
  WriteLargeCatalog("large.cvt");
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    WriteFile(Dir_ / "out.csv", kEarlier);
    // As soon as the file in the making has taken some bytes.
    TRunResult result = RunStopped({"large.cvt", "out.csv"}, 1, signal);
    EXPECT_EQ(result.Signal, signal);
    EXPECT_EQ(ReadFile(Dir_ / "out.csv"), kEarlier) << signal;
    EXPECT_EQ(OtherFiles({"in.cvt", "large.cvt", "out.csv"}), std::vector<std::string>{}) << signal;
  }
#endif
}

// A stop that comes once the output has taken its name undoes nothing: the
// run ends with its outcome, for every output.
TEST_F(Cvt2CsvSafety, AStopAfterTheOutputTookItsNameEndsWithTheOutcome) {
#ifndef _WIN32
  const std::vector<std::vector<std::string>> runs = {
      {"in.cvt", "out.csv"}, {"--xlsx", "in.cvt", "out.xlsx"}, {"--sqlite", "in.cvt", "out.db"}};
  for (const auto& args : runs) {
    if (args[0] == "--xlsx" && !qrl2::CanWriteXlsx()) continue;
    if (args[0] == "--sqlite" && !qrl2::CanWriteSqlite()) continue;
    TConsoleRun result = RunWithErrors(args, {}, CVT2CSV_STOP_AFTER_RENAME_BINARY);
    EXPECT_EQ(result.ExitCode, 0) << args[0];
    EXPECT_NE(result.Stderr.find("Conversion complete."), std::string::npos) << args[0];
    EXPECT_TRUE(fs::exists(Dir_ / args.back())) << args[0];
  }
#else
  GTEST_SKIP() << "POSIX signals";
#endif
}

// A workbook is stopped while its rows are written, while it is zipped and
// while it is read back: each time the earlier file stays and nothing else does.
TEST_F(Cvt2CsvSafety, AnInterruptedWorkbookLeavesNothingAtAnyMoment) {
  if (kWindows) GTEST_SKIP() << "POSIX signals";
  if (!qrl2::CanWriteXlsx()) GTEST_SKIP() << "built without workbook output";
#ifndef _WIN32
  WriteLargeCatalog("large.cvt");
  const std::vector<std::string> known = {"in.cvt", "large.cvt", "out.xlsx"};
  Run({"--xlsx", "large.cvt", "out.xlsx"});
  const uintmax_t whole = fs::file_size(Dir_ / "out.xlsx");
  // The staged file's size at which the stop comes: made (its rows being
  // written), zipped in part, half zipped, being read back.
  for (const uintmax_t size : {uintmax_t{0}, uintmax_t{1}, whole / 2, whole}) {
    WriteFile(Dir_ / "out.xlsx", kEarlier);
    TRunResult result = RunStopped({"--xlsx", "large.cvt", "out.xlsx"}, size, SIGINT);
    ExpectStoppedOrDone(result.Signal == SIGINT, result, "out.xlsx", "PK", known,
                        std::to_string(size));
  }
#endif
}

// On Windows, Ctrl+C, Ctrl+Break and the console window's close while a
// workbook is written, zipped and read back, and while a database is
// written: the earlier file stays, nothing else does, and the exit code is
// an interrupted program's. The events come through the program's own
// handler, as Windows delivers them.
TEST_F(Cvt2CsvSafety, AConsoleEventDuringAnOutputLeavesNothingBehind) {
  if (!kWindows) GTEST_SKIP() << "Windows console events";
#ifdef _WIN32
  WriteWorkbookCatalog("medium.cvt");
  struct TOutput {
    const char* Option;
    const char* Name;
    std::string Start;  // How the whole file begins.
    bool Built;
    // Whether stops come late in the writing too: a database is done so soon
    // after its last page that a late stop may find it already in place.
    bool Late;
  };
  const TOutput outputs[] = {
      {"--xlsx", "out.xlsx", "PK", qrl2::CanWriteXlsx(), true},
      {"--sqlite", "out.db", std::string("SQLite format 3\0", 16), qrl2::CanWriteSqlite(), false}};
  for (const TOutput& output : outputs) {
    if (!output.Built) continue;
    const std::vector<std::string> known = {"in.cvt", "medium.cvt", output.Name};
    Run({output.Option, "medium.cvt", output.Name});
    const uintmax_t whole = fs::file_size(Dir_ / output.Name);
    constexpr unsigned long kCtrlC = 0, kBreak = 1, kClose = 2;
    std::vector<std::pair<unsigned long, uintmax_t>> stops = {
        {kClose, 0}, {kClose, 1}, {kCtrlC, 1}, {kBreak, 1}};
    if (output.Late) stops.insert(stops.end(), {{kClose, whole / 2}, {kClose, whole}});
    int interrupted = 0;
    for (const auto& [event, size] : stops) {
      const std::string what = std::string(output.Option) + ", event " + std::to_string(event) +
                               " at " + std::to_string(size);
      WriteFile(Dir_ / output.Name, kEarlier);
      platform::testing::TRunOptions options;
      options.WorkingDirectory = Dir_.string();
      std::vector<std::string> args = {std::to_string(event), std::to_string(size), output.Option};
      // The earlier file is not a database.
      if (std::string(output.Option) == "--sqlite") args.push_back("--replace");
      args.insert(args.end(), {"medium.cvt", output.Name});
      const TRunResult result = platform::testing::Run(
          platform::testing::BesideThisProgram(CVT2CSV_CONSOLE_EVENT_BINARY), args, options);
      const bool stopped = result.ExitCode == static_cast<int>(0xC000013A);
      interrupted += stopped ? 1 : 0;
      ExpectStoppedOrDone(stopped, result, output.Name, output.Start, known, what);
    }
    EXPECT_GE(interrupted, 3) << output.Option;  // The stops before the end at least.
    fs::remove(Dir_ / output.Name);
  }
#endif
}

// A database stopped while it is written: the earlier file stays and
// nothing else does.
TEST_F(Cvt2CsvSafety, AnInterruptedDatabaseLeavesNothingBehind) {
  if (kWindows) GTEST_SKIP() << "POSIX signals";
  if (!qrl2::CanWriteSqlite()) GTEST_SKIP() << "built without SQLite output";
#ifndef _WIN32
  WriteLargeCatalog("large.cvt");
  const std::vector<std::string> known = {"in.cvt", "large.cvt", "out.db"};
  for (const uintmax_t size : {uintmax_t{0}, uintmax_t{1} << 20}) {
    WriteFile(Dir_ / "out.db", kEarlier);
    TRunResult result = RunStopped({"--sqlite", "--replace", "large.cvt", "out.db"}, size, SIGINT);
    ExpectStoppedOrDone(result.Signal == SIGINT, result, "out.db",
                        std::string("SQLite format 3\0", 16), known, std::to_string(size));
  }
#endif
}

TEST_F(Cvt2CsvSafety, TwoRunsOnOneOutputLeaveOneWholeFile) {
  // Two catalogs, since on Windows a catalog is read by one run at a time.
  WriteLargeCatalog("first.cvt");
  WriteLargeCatalog("second.cvt");
  auto alone = [this](const std::vector<std::string>& args) {
    Run(args);
    return ReadFile(Dir_ / args[1]);
  };
  const std::string commas = alone({"first.cvt", "commas.csv", ","});
  const std::string semicolons = alone({"second.cvt", "semicolons.csv"});
  auto outputsInTheMaking = [this] {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(Dir_)) {
      const std::string name = entry.path().filename().string();
      count += name.find("out.csv") != std::string::npos && name.size() > 4 &&
               name.compare(name.size() - 4, 4, ".tmp") == 0;
    }
    return count;
  };
  // The first run is paused while its output is in the making, and the
  // second runs from start to end meanwhile, so the two overlap.
  int bothInTheMaking = 0;
  TConsoleRun second;
  TRunOptions overlapping;
  overlapping.PauseWhen = [&] { return outputsInTheMaking() > 0; };
  overlapping.WhilePaused = [&] {
    TRunOptions watched;
    watched.PauseWhen = [&] { return outputsInTheMaking() >= 2; };
    watched.WhilePaused = [&] { bothInTheMaking = outputsInTheMaking(); };
    second = Run({"second.cvt", "out.csv"}, watched);
  };
  TConsoleRun first = Run({"first.cvt", "out.csv", ","}, overlapping);
  EXPECT_EQ(bothInTheMaking, 2);
  EXPECT_EQ(first.ExitCode, 0) << first.Words;
  EXPECT_EQ(second.ExitCode, 0) << second.Words;
  // The run that ended last gave the file its content, whole.
  EXPECT_EQ(ReadFile(Dir_ / "out.csv"), commas);
  EXPECT_NE(commas, semicolons);
  EXPECT_EQ(outputsInTheMaking(), 0);
}

TEST_F(Cvt2CsvSafety, ReplacedFileKeepsItsPermissions) {
  if (kWindows) GTEST_SKIP() << "POSIX permission bits";
  WriteFile(Dir_ / "out.csv", kEarlier);
  fs::permissions(Dir_ / "out.csv", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink("out.csv", Dir_ / "link.csv");
  EXPECT_EQ(Run({"in.cvt", "link.csv"}).Words, kConverted);
  EXPECT_TRUE(fs::is_symlink(Dir_ / "link.csv"));  // The link stays; its file is replaced.
  EXPECT_NE(ReadFile(Dir_ / "out.csv"), kEarlier);
  EXPECT_EQ(fs::status(Dir_ / "out.csv").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
}

// A file that root replaces keeps its owner and group.
TEST_F(Cvt2CsvSafety, ReplacedFileKeepsItsOwner) {
  if (kWindows) GTEST_SKIP() << "POSIX owners";
  WriteFile(Dir_ / "out.csv", kEarlier);
  if (platform::testing::Run("/bin/chown", {"65534:65534", (Dir_ / "out.csv").string()}).ExitCode !=
      0) {
    GTEST_SKIP() << "not run by a user who may give files away";
  }
  EXPECT_EQ(Run({"in.cvt", "out.csv"}).Words, kConverted);
  EXPECT_EQ(
      platform::testing::Run("/usr/bin/stat", {"-c", "%u:%g", (Dir_ / "out.csv").string()}).Stdout,
      "65534:65534\n");
}

// Any name the system takes: one so long that a temporary name after it
// would not be, and a symbolic link whose file does not exist yet, which
// stays a link while its file is made.
TEST_F(Cvt2CsvSafety, AnyOutputNameIsWrittenInItsPlace) {
  const std::string longName = std::string(251, 'n') + ".csv";
  EXPECT_EQ(Run({"in.cvt", longName}).Words, kConverted);
  EXPECT_EQ(ReadFile(Dir_ / longName), "Title;Year\r\nAlpha, the first;1999\r\nBe\\;ta\\n;\r\n");
  if (kWindows) return;
  fs::create_directory(Dir_ / "sub");
  fs::create_symlink("sub/new.csv", Dir_ / "dangling.csv");
  EXPECT_EQ(Run({"in.cvt", "dangling.csv"}).Words, kConverted);
  EXPECT_TRUE(fs::is_symlink(Dir_ / "dangling.csv"));
  EXPECT_EQ(ReadFile(Dir_ / "sub" / "new.csv"),
            "Title;Year\r\nAlpha, the first;1999\r\nBe\\;ta\\n;\r\n");
}

TEST_F(Cvt2CsvSafety, AClosedOrFullConsoleDoesNotStopAFileConversion) {
  if (kWindows) GTEST_SKIP() << "POSIX descriptors";
  TRunOptions closed;
  closed.CloseStdout = true;
  TRunOptions full;
  full.StdoutPath = "/dev/full";
  for (const TRunOptions& console : {closed, full}) {
    fs::remove(Dir_ / "out.csv");
    TConsoleRun result = Run({"in.cvt", "out.csv"}, console);
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(ReadFile(Dir_ / "out.csv"), "Title;Year\r\nAlpha, the first;1999\r\nBe\\;ta\\n;\r\n");
  }
  // The CSV itself to a closed standard output is a failure, not a success.
  TConsoleRun lost = RunWithErrors({"in.cvt", "-"}, closed);
  EXPECT_EQ(lost.ExitCode, 1);
}

TEST_F(Cvt2CsvSafety, ASeparatorOfMoreThanOneByteIsRefused) {
  if (kWindows) GTEST_SKIP() << "arguments in UTF-8";
  const std::string section = "\xC2\xA7";  // The section sign in UTF-8.
  // The spreadsheet dialect is UTF-8, whose separator must be ASCII.
  const struct {
    std::vector<std::string> Args;
    std::string Line;
  } cases[] = {
      {{"in.cvt", "out.csv", section}, "The separator must be a character of one byte."},
      {{"--csv", "in.cvt", "out.csv", section + "x"},
       "In a CSV of UTF-8 the separator must be an ASCII character."},
  };
  for (const auto& [args, line] : cases) {
    TConsoleRun result = Run(args);
    EXPECT_EQ(result.Words, kBanner + line + "\r\n");
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_FALSE(fs::exists(Dir_ / "out.csv"));
  }
  // A byte that does not begin a character of several is taken as it is.
  EXPECT_EQ(Run({"in.cvt", "out.csv", "\xA7"}).Words, kConverted);
}

}  // namespace
