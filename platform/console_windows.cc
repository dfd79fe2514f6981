#include <windows.h>
// After windows.h, which it needs.
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/placed_line.h"
#include "platform/wide_windows.h"

// The C runtime's own splitting of the command line into wide arguments, by
// the rules every C program on the system follows. It spares the program the
// shell's library, and the windowing libraries that library loads, whose
// loading doubled the time the program took to start.
struct TCrtStartupInfo {
  int NewMode;
};
extern "C" int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** env, int expandWildcards,
                              TCrtStartupInfo* info);

namespace platform {

bool SeparatorByte(std::string_view argument, char& byte) {
  // The first character, in the ANSI code page in which the catalogs are written.
  const std::wstring wide = Widen(argument);
  if (wide.empty()) return false;
  const size_t units = wide[0] >= 0xD800 && wide[0] <= 0xDBFF && wide.size() > 1 ? 2 : 1;
  char bytes[8];
  BOOL lost = FALSE;
  const int n = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(),
                                      static_cast<int>(units), bytes, sizeof bytes, nullptr, &lost);
  if (n != 1 || lost) return false;
  byte = bytes[0];
  return true;
}

int RunWithArguments(int /*argc*/, char** /*argv*/, int (*run)(int, const char* const*)) {
  // The command line as the system holds it, in UTF-16, so that no name is
  // lost to the ANSI code page; the program takes it in UTF-8.
  int count = 0;
  wchar_t** wide = nullptr;
  wchar_t** environment = nullptr;
  TCrtStartupInfo info{0};
  if (__wgetmainargs(&count, &wide, &environment, 0, &info) < 0 || wide == nullptr) count = 0;
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(Narrow(wide[i]));
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  return run(count, argv.data());
}

bool HasOwnConsoleWindow() {
  // Started from Explorer, the program is alone in the console it was given.
  DWORD processes[2];
  return ::GetConsoleProcessList(processes, 2) == 1;
}

void WaitForEnter() {
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  char c = 0;
  DWORD read = 0;
  while (::ReadFile(input, &c, 1, &read, nullptr) && read == 1 && c != '\n' && c != '\r') {
  }
}

namespace {

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return ::GetConsoleMode(handle, &mode) != 0;
}

// A console window is given UTF-16, whatever its code page; anything else,
// such as a file or a pipe, the bytes as they are. Straight to the handle
// either way: no C runtime text mode that would turn "\r\n" into "\r\r\n".
// Allocates nothing, so that running out of memory can still be reported.
void WriteTo(HANDLE handle, std::string_view bytes) {
  if (!IsConsole(handle)) return WriteAll(handle, bytes.data(), bytes.size());
  while (!bytes.empty()) {
    // A piece that ends at the end of a character.
    size_t size = std::min<size_t>(bytes.size(), 256);
    while (size < bytes.size() && size > 0 &&
           (static_cast<unsigned char>(bytes[size]) & 0xC0) == 0x80) {
      --size;
    }
    if (size == 0) size = std::min<size_t>(bytes.size(), 256);
    wchar_t wide[256];
    const int n =
        ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(size), wide, 256);
    for (int done = 0; done < n;) {
      DWORD written = 0;
      if (!::WriteConsoleW(handle, wide + done, static_cast<DWORD>(n - done), &written, nullptr)) {
        ThrowLastError();
      }
      done += static_cast<int>(written);
    }
    bytes.remove_prefix(size);
  }
}

}  // namespace

// The library writes through the C runtime's descriptor 2.
TQuietErrorStream::TQuietErrorStream() : Saved_(::_dup(2)) {
  const int null = ::_open("NUL", _O_WRONLY);
  if (Saved_ >= 0 && null >= 0) ::_dup2(null, 2);
  if (null >= 0) ::_close(null);
}

TQuietErrorStream::~TQuietErrorStream() {
  if (Saved_ < 0) return;
  std::fflush(stderr);
  ::_dup2(Saved_, 2);
  ::_close(Saved_);
}

bool ErrorStreamIsTerminal() { return IsConsole(::GetStdHandle(STD_ERROR_HANDLE)); }

bool ConsoleTakesUtf8(bool errorStream) {
  return IsConsole(::GetStdHandle(errorStream ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE));
}

void WriteToConsole(std::string_view bytes) { WriteTo(::GetStdHandle(STD_OUTPUT_HANDLE), bytes); }

void WriteToErrorConsole(std::string_view bytes) {
  WriteTo(::GetStdHandle(STD_ERROR_HANDLE), bytes);
}

namespace {

// The own error stream's handle once known (null before), and the width of
// the line placed on it; kNoMore once an interruption has erased it.
std::atomic<HANDLE> gOwn{nullptr};
constexpr size_t kNoMore = static_cast<size_t>(-1);
std::atomic<size_t> gPlaced{0};

HANDLE OwnErrorStream() {
  // A handle of its own, which no change of descriptor 2 closes.
  static const HANDLE own = [] {
    HANDLE process = ::GetCurrentProcess();
    HANDLE copy = nullptr;
    if (!::DuplicateHandle(process, ::GetStdHandle(STD_ERROR_HANDLE), process, &copy, 0, FALSE,
                           DUPLICATE_SAME_ACCESS)) {
      return ::GetStdHandle(STD_ERROR_HANDLE);
    }
    return copy;
  }();
  gOwn = own;
  return own;
}

}  // namespace

void WriteToOwnErrorStream(std::string_view bytes) { WriteTo(OwnErrorStream(), bytes); }

void PlaceLine(std::string_view text) {
  const HANDLE own = OwnErrorStream();
  size_t placed = gPlaced;
  if (placed == kNoMore) return;
  // The window's buffer is as wide as the lines it holds before they wrap.
  CONSOLE_SCREEN_BUFFER_INFO info;
  const size_t columns = ::GetConsoleScreenBufferInfo(own, &info) && info.dwSize.X > 0
                             ? static_cast<size_t>(info.dwSize.X)
                             : 0;
  WriteTo(own, PlacedLineBytes(text, columns, placed));
  size_t shown = gPlaced;
  if (shown != kNoMore) gPlaced.compare_exchange_strong(shown, placed);
}

void ErasePlacedLine(bool last) {
  const size_t placed = gPlaced.exchange(last ? kNoMore : 0);
  const HANDLE own = gOwn;
  if (placed == 0 || placed == kNoMore || own == nullptr) return;
  static constexpr char kBlanks[] =
      "                                                                ";
  try {
    WriteTo(own, "\r");
    for (size_t left = placed; left > 0;) {
      const size_t piece = std::min(left, sizeof kBlanks - 1);
      WriteTo(own, std::string_view(kBlanks, piece));
      left -= piece;
    }
    WriteTo(own, "\r");
  } catch (const TIoError&) {
    // A closed error stream shows nothing to erase.
  }
}

}  // namespace platform
