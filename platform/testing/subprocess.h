// Runs a program and collects what it printed, for end-to-end tests.
#ifndef CVT2CSV_PLATFORM_TESTING_SUBPROCESS_H_
#define CVT2CSV_PLATFORM_TESTING_SUBPROCESS_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::testing {

struct TRunResult {
  int ExitCode = -1;  // -1 when the program did not exit normally.
  int Signal = 0;     // The signal that ended it, 0 when none did.
  std::string Stdout;
  std::string Stderr;
};

struct TRunOptions {
  std::string WorkingDirectory;    // Empty: the test's own.
  uint64_t AddressSpaceLimit = 0;  // Bytes; 0 for none.
  bool Unprivileged = false;       // Run as an ordinary user even when the test runs as root.
  // POSIX only, for the program's own faults:
  uint64_t FileSizeLimit = 0;  // Bytes; 0 for none.
  std::string StdoutPath;      // Standard output goes there, not to TRunResult::Stdout.
  bool CloseStdout = false;    // The program starts with standard output closed.
  // Sent once, the first time InterruptWhen() is true; it is asked every millisecond.
  int InterruptSignal = 0;
  std::function<bool()> InterruptWhen;
  // The program is paused the first time PauseWhen() is true, asked every
  // millisecond, while WhilePaused() runs; then it goes on.
  std::function<bool()> PauseWhen;
  std::function<void()> WhilePaused;
};

// The path of the program called `name` in the folder of the running one.
std::string BesideThisProgram(const std::string& name);

// Runs `program` with `args`, each passed unchanged (in UTF-8 on Windows),
// and standard input empty.
TRunResult Run(const std::string& program, const std::vector<std::string>& args,
               const TRunOptions& options = {});

}  // namespace platform::testing

#endif  // CVT2CSV_PLATFORM_TESTING_SUBPROCESS_H_
