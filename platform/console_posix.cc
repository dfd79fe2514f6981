#include <fcntl.h>
#include <unistd.h>

#include "platform/charset.h"
#include "platform/console.h"
#include "platform/descriptor_posix.h"

namespace platform {

int RunWithArguments(int argc, char** argv, int (*run)(int, const char* const*)) {
  return run(argc, argv);
}

bool SeparatorByte(std::string_view argument, char& byte) {
  // Arguments are taken as UTF-8: a lead byte followed by its continuation
  // bytes is one character; any other byte stands alone.
  if (argument.empty()) return false;
  byte = argument[0];
  return platform::Utf8CharacterSize(argument, 0) <= 1;
}

void WriteToConsole(std::string_view bytes) { WriteAll(STDOUT_FILENO, bytes.data(), bytes.size()); }

void WriteToErrorConsole(std::string_view bytes) {
  WriteAll(STDERR_FILENO, bytes.data(), bytes.size());
}

void WriteToOwnErrorStream(std::string_view bytes) {
  // A descriptor of its own, which no change of descriptor 2 closes.
  static const int own = [] {
    const int copy = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    return copy >= 0 ? copy : STDERR_FILENO;
  }();
  WriteAll(own, bytes.data(), bytes.size());
}

TQuietErrorStream::TQuietErrorStream() : Saved_(::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3)) {
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (Saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
  if (null >= 0) ::close(null);
}

TQuietErrorStream::~TQuietErrorStream() {
  if (Saved_ < 0) return;
  ::dup2(Saved_, STDERR_FILENO);
  ::close(Saved_);
}

bool ErrorStreamIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

bool ConsoleTakesUtf8(bool /*errorStream*/) { return false; }  // Bytes go as they are.

bool HasOwnConsoleWindow() { return false; }  // A terminal keeps its window open itself.

void WaitForEnter() {
  char c = 0;
  while (::read(STDIN_FILENO, &c, 1) == 1 && c != '\n') {
  }
}

}  // namespace platform
