#include <errno.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <string>

#include "platform/charset.h"
#include "platform/console.h"
#include "platform/descriptor_posix.h"
#include "platform/placed_line.h"

namespace platform {
namespace {

// The own error stream's descriptor once known (-1 before), and the width of
// the line placed on it; kNoMore once an interruption has erased it.
std::atomic<int> gOwn{-1};
constexpr size_t kNoMore = static_cast<size_t>(-1);
std::atomic<size_t> gPlaced{0};

int OwnErrorStream() {
  // A descriptor of its own, which no change of descriptor 2 closes.
  static const int own = [] {
    const int copy = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    return copy >= 0 ? copy : STDERR_FILENO;
  }();
  gOwn = own;
  return own;
}

// Every byte, or as many as the stream takes; for a signal handler.
void WriteQuietly(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

}  // namespace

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
  WriteAll(OwnErrorStream(), bytes.data(), bytes.size());
}

void PlaceLine(std::string_view text) {
  const int own = OwnErrorStream();
  size_t placed = gPlaced;
  if (placed == kNoMore) return;
  struct winsize size = {};
  const size_t columns = ::ioctl(own, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
  const std::string bytes = PlacedLineBytes(text, columns, placed);
  WriteAll(own, bytes.data(), bytes.size());
  size_t shown = gPlaced;
  if (shown != kNoMore) gPlaced.compare_exchange_strong(shown, placed);
}

void ErasePlacedLine(bool last) {
  const size_t placed = gPlaced.exchange(last ? kNoMore : 0);
  const int own = gOwn;
  if (placed == 0 || placed == kNoMore || own < 0) return;
  static constexpr char kBlanks[] =
      "                                                                ";
  WriteQuietly(own, "\r", 1);
  for (size_t left = placed; left > 0;) {
    const size_t piece = std::min(left, sizeof kBlanks - 1);
    WriteQuietly(own, kBlanks, piece);
    left -= piece;
  }
  WriteQuietly(own, "\r", 1);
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
