// The console: the command line, the program's own lines, and the window
// the program may have been given.
#ifndef CVT2CSV_PLATFORM_CONSOLE_H_
#define CVT2CSV_PLATFORM_CONSOLE_H_

#include <string_view>

#include "platform/io_error.h"
#include "platform/system.h"

namespace platform {

// Runs `run` with the command line, each argument in UTF-8 where the system
// holds them otherwise (Windows, in UTF-16), and returns what it returns.
int RunWithArguments(int argc, char** argv, int (*run)(int, const char* const*));

// The byte that stands for the first character of a command-line argument,
// in the code page of the catalogs where the system has one (the ANSI page on
// Windows): false when that character takes more than one byte.
bool SeparatorByte(std::string_view argument, char& byte);

// How the program's own lines end: CR LF on Windows, LF elsewhere, where a
// CR before the LF breaks every tool that reads the lines.
constexpr std::string_view kConsoleLineEnd = kWindows ? "\r\n" : "\n";

// Write bytes to standard output or standard error unchanged; throw TIoError on failure.
void WriteToConsole(std::string_view bytes);
void WriteToErrorConsole(std::string_view bytes);

// Writes to standard error as it was at the first call, even while a
// TQuietErrorStream lives: for the program's own line that shows progress
// while a library works. Throws TIoError on failure.
void WriteToOwnErrorStream(std::string_view bytes);

// The line shown in place on the own error stream, such as one that shows
// progress: each PlaceLine writes `text` over the one before, cut so that it
// fits the width the terminal or console window has at that moment and never
// wraps onto a second line. Throws TIoError on failure.
void PlaceLine(std::string_view text);
// Blanks the line placed and returns to its start; nothing when none is.
// Allocates nothing and throws nothing. With `last`, as an interruption
// calls it before the process ends, no line is placed after it; then it is
// safe in a signal handler (POSIX) and on the system's interruption thread
// (Windows).
void ErasePlacedLine(bool last = false);

// Whether standard error is a terminal or a console window, where a line
// that changes in place can be shown; not a pipe or a file.
bool ErrorStreamIsTerminal();

// Whether the console is a window that shows text in UTF-8 correctly, whatever
// its code page; elsewhere (a file, a pipe) bytes go as they are.
bool ConsoleTakesUtf8(bool errorStream);

// While one lives, what a library writes to standard error goes nowhere: its
// messages are not for the user, who reads the program's own.
class TQuietErrorStream {
 public:
  TQuietErrorStream();
  ~TQuietErrorStream();
  TQuietErrorStream(const TQuietErrorStream&) = delete;
  TQuietErrorStream& operator=(const TQuietErrorStream&) = delete;

 private:
  int Saved_;  // The earlier standard error, -1 when it could not be kept.
};

// Whether the program has a console window of its own, as when it was
// started from the file manager, which closes the window when it ends.
bool HasOwnConsoleWindow();
// Waits for a line on standard input, or its end.
void WaitForEnter();

}  // namespace platform

#endif  // CVT2CSV_PLATFORM_CONSOLE_H_
