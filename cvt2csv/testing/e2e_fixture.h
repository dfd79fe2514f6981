// What the end-to-end tests share: the program's fixed texts and a test
// folder in which the built program runs.
#ifndef CVT2CSV_CVT2CSV_TESTING_E2E_FIXTURE_H_
#define CVT2CSV_CVT2CSV_TESTING_E2E_FIXTURE_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/system.h"
#include "platform/testing/subprocess.h"
#include "platform/testing/temp_dir.h"
#include "qrl2/testing/file_builder.h"

namespace cvt2csv::testing {

namespace fs = std::filesystem;

inline const std::string kBanner =
    "CVT2CSV database converter.\r\n"
    "Version " CVT2CSV_VERSION
    ", free software under the MIT License.\r\n"
    "This program was made to easily convert Cinevault databases to CSV files,\r\n"
    "but it can be used to convert any Quorlin file.\r\n"
    "\r\n";
// What a conversion that went well prints.
inline const std::string kConverted = kBanner + "Conversion complete.\r\n";
inline const std::string kUsage =
    "Please specify input and output filename.\r\n"
    "You can also specify a separator character\r\n"
    "(if none is specified, \";\" will be used)\r\n"
    "\r\n"
    "e.g.:\r\n" +
    std::string(platform::kWindows ? "cvt2csv.exe catalog.cvt catalog.csv ;\r\n"
                                   : "cvt2csv catalog.cvt catalog.csv ';'\r\n");

using platform::kWindows;

// A device that is always full, and the text for the system's error code of a full disk.
#ifdef _WIN32
inline const std::string kFullDevice = "Z:\\dev\\full";  // Present under Wine only.
inline const std::string kDiskFull = "I/O error 112";
#else
inline const std::string kFullDevice = "/dev/full";
inline const std::string kDiskFull = "I/O error 28";
#endif

// Under Wine the device answers, though the C runtime cannot look at it; its folder it can.
inline bool HasFullDevice() {
  return kWindows ? fs::is_directory("Z:\\dev") : fs::exists(kFullDevice);
}

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// A small file system of its own at `path`, where one can be mounted (a
// POSIX system, run as root), for a disk that fills or takes no files;
// unmounted when it ends.
class TMountedFolder {
 public:
  TMountedFolder(const fs::path& path, const std::string& size) : Path_(path.string()) {
    fs::create_directories(path);
    Mounted_ = !kWindows && platform::testing::Run(
                                "/bin/mount", {"-t", "tmpfs", "-o", "size=" + size, "tmpfs", Path_})
                                    .ExitCode == 0;
  }
  ~TMountedFolder() {
    if (Mounted_) platform::testing::Run("/bin/umount", {Path_});
  }
  TMountedFolder(const TMountedFolder&) = delete;
  TMountedFolder& operator=(const TMountedFolder&) = delete;

  bool Mounted() const { return Mounted_; }
  bool MakeReadOnly() const {
    return platform::testing::Run("/bin/mount", {"-o", "remount,ro", Path_}).ExitCode == 0;
  }

 private:
  std::string Path_;
  bool Mounted_ = false;
};

// Whether `args` write the CSV to standard output: "-" as the output name,
// and neither a workbook nor a description asked for.
inline bool CsvToStandardOutput(const std::vector<std::string>& args) {
  size_t i = 0;
  for (; i < args.size() && args[i].size() > 2 && args[i].substr(0, 2) == "--"; ++i) {
    if (args[i] == "--xlsx" || args[i] == "--sqlite" || args[i] == "--info") return false;
  }
  if (i < args.size() && args[i] == "--") ++i;
  return i + 1 < args.size() && args[i + 1] == "-";
}

// Console lines as the Windows program ends them. A POSIX line must end
// with LF alone: a CR LF there fails the test.
inline std::string AsWindowsLines(const std::string& lines) {
  if (kWindows) return lines;
  EXPECT_EQ(lines.find("\r\n"), std::string::npos) << "a console line ends with CR LF";
  std::string windows;
  for (char c : lines) {
    if (c == '\n') windows += '\r';
    windows += c;
  }
  return windows;
}

// Whether `args` ask for what goes to standard output for a script: the
// CSV on "-", a description, the help or the version.
inline bool WritesData(const std::vector<std::string>& args) {
  if (CsvToStandardOutput(args)) return true;
  for (const std::string& arg : args) {
    if (arg == "--info" || arg == "--help" || arg == "-h" || arg == "--version" || arg == "/?") {
      return true;
    }
    if (arg == "--" || arg.substr(0, 2) != "--") break;
  }
  return false;
}

// A run of the program as both systems show it.
struct TConsoleRun : platform::testing::TRunResult {
  // The program's words (banner, outcome, reasons, rescue lines), with CR
  // LF line ends: standard error on POSIX, standard output on Windows (or
  // standard error when the CSV goes there); without the summary line.
  std::string Words;
  // The line after the outcome that says what went where, on POSIX; empty on Windows.
  std::string Summary;
  // Words and data as one console shows them on Windows, where both go to
  // standard output; on POSIX the words, then the data.
  std::string Console;
};

// The summary line's start, as POSIX prints it after the outcome.
inline bool IsSummary(const std::string& line) {
  const size_t went = line.find(" went into ");
  return went != std::string::npos && line.find(" record") < went && line.back() == '\n';
}

class Cvt2Csv : public ::testing::Test {
 protected:
  Cvt2Csv() = default;
  // The test's folder in `parent` rather than in the system's temporary folder.
  explicit Cvt2Csv(const fs::path& parent) : Temp_(parent) {}

  void SetUp() override {
    WriteFile(Dir_ / "in.cvt",
              qrl2::testing::BuildFile({"Movies",
                                        {{"Title", 0}, {"Year", 1}},
                                        {{"Alpha, the first", "1999"}, {"Be;ta\r\n", ""}}}));
  }

  // Runs `program` in the test's folder; no run may end by a signal. The
  // program's own lines end with the system's line end; they are given
  // here with CR LF, as the Windows program writes them, so that one
  // expectation serves both systems.
  TConsoleRun RunWithErrors(const std::vector<std::string>& args,
                            platform::testing::TRunOptions options = {},
                            const std::string& program = CVT2CSV_BINARY) {
    TConsoleRun result;
    static_cast<platform::testing::TRunResult&>(result) = RunAsItIs(args, options, program);
    if (!CsvToStandardOutput(args)) result.Stdout = AsWindowsLines(result.Stdout);
    result.Stderr = AsWindowsLines(result.Stderr);
    const bool wordsOnError = !kWindows || CsvToStandardOutput(args);
    std::string words = wordsOnError ? result.Stderr : result.Stdout;
    // The summary follows the outcome line.
    for (size_t start = 0; start < words.size();) {
      const size_t end = words.find('\n', start);
      const std::string line =
          words.substr(start, end == std::string::npos ? end : end + 1 - start);
      if (!kWindows && IsSummary(line)) {
        result.Summary += line;
        words.erase(start, line.size());
        continue;
      }
      start += line.size();
    }
    result.Words = words;
    result.Console = kWindows ? result.Stdout : words + result.Stdout;
    return result;
  }
  // The same, the program's lines as it wrote them.
  platform::testing::TRunResult RunAsItIs(const std::vector<std::string>& args,
                                          platform::testing::TRunOptions options = {},
                                          const std::string& program = CVT2CSV_BINARY) {
    options.WorkingDirectory = Dir_.string();
    platform::testing::TRunResult result =
        platform::testing::Run(platform::testing::BesideThisProgram(program), args, options);
    EXPECT_EQ(result.Signal, 0);
    return result;
  }

  // The same, for runs that must print nothing beyond their words, and
  // their data where they write some.
  TConsoleRun Run(const std::vector<std::string>& args, platform::testing::TRunOptions options = {},
                  const std::string& program = CVT2CSV_BINARY) {
    TConsoleRun result = RunWithErrors(args, options, program);
    if (!WritesData(args)) {
      EXPECT_EQ(kWindows ? result.Stderr : result.Stdout, "");
    }
    return result;
  }

  platform::testing::TScopedTempDir Temp_;
  const fs::path& Dir_ = Temp_.Path();
};

}  // namespace cvt2csv::testing

#endif  // CVT2CSV_CVT2CSV_TESTING_E2E_FIXTURE_H_
