/*
 * Starts a program with its output redirected into two pipes, reads both to their ends and returns
 * the text with the exit code. Run builds one quoted command line, hands the child the write ends
 * and an empty input, then closes its own copies of them. The calling thread reads standard
 * output, a second thread standard error, and an optional third one carries out the pause. The
 * helpers are waited for before the handles and locals they use go away. Of the options, only
 * WorkingDirectory, PauseWhen and WhilePaused are read here.
 */
#include <windows.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/testing/subprocess.h"

namespace platform::testing {
namespace {

// Quotes one argument so that the C runtime's command-line split gives it back unchanged.
std::string Quote(const std::string& arg) {
  // An empty argument needs the quotes, or it would vanish from the command line.
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    // Held back until the next character shows how the run must be written. In a\"b the run is 1,
    // so the quote gets 2 * 1 + 1 = 3 backslashes before it, which read back as one backslash and
    // a literal quote.
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are literal unless a quote follows them.
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, '\\');
  return quoted + "\"";
}

// ReadFile fails once the last write end is closed and the pipe is empty, which ends the loop.
std::string ReadAll(HANDLE pipe) {
  std::string bytes;
  char buffer[65536];
  DWORD n = 0;
  while (::ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
  return bytes;
}

// The job of ReadInThread. It must outlive the thread, and Bytes is complete only once the thread
// has ended.
struct TPipeRead {
  HANDLE Pipe;
  std::string Bytes;
};

DWORD WINAPI ReadInThread(void* job) {
  TPipeRead* read = static_cast<TPipeRead*>(job);
  read->Bytes = ReadAll(read->Pipe);
  return 0;
}

std::wstring Widen(const std::string& utf8) {
  // MultiByteToWideChar fails for a length of 0, so empty text is answered here.
  if (utf8.empty()) return {};
  const int n =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

void MakePipe(HANDLE& read, HANDLE& write) {
  // Both ends are created inheritable, then the read end is taken back, so that the child receives
  // the write end alone.
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  if (!::CreatePipe(&read, &write, &inherit, 0)) throw std::runtime_error("CreatePipe failed");
  ::SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
}

}  // namespace

std::string BesideThisProgram(const std::string& name) {
  char path[MAX_PATH];
  DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  // A result of MAX_PATH means that the path was cut off.
  if (n == 0 || n == MAX_PATH) throw std::runtime_error("cannot find the running program");
  std::string self(path, n);
  return self.substr(0, self.find_last_of("\\/") + 1) + name;
}

TRunResult Run(const std::string& program, const std::vector<std::string>& args,
               const TRunOptions& options) {
  std::string commandLine = Quote(program);
  for (const std::string& arg : args) commandLine += " " + Quote(arg);

  HANDLE outRead, outWrite, errRead, errWrite;
  MakePipe(outRead, outWrite);
  MakePipe(errRead, errWrite);

  // Standard input is empty, so that a program that waits for Enter goes on.
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE input = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, 0, nullptr);

  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = outWrite;
  startup.hStdError = errWrite;
  PROCESS_INFORMATION process = {};
  // Arguments in UTF-8, as the program takes them.
  std::wstring wideCommandLine = Widen(commandLine);
  const std::wstring directory = Widen(options.WorkingDirectory);
  // CreateProcessW may write into the command line, hence the modifiable buffer.
  BOOL started = ::CreateProcessW(Widen(program).c_str(), wideCommandLine.data(), nullptr, nullptr,
                                  TRUE, 0, nullptr, directory.empty() ? nullptr : directory.c_str(),
                                  &startup, &process);
  ::CloseHandle(outWrite);
  ::CloseHandle(errWrite);
  // The child holds its own copies of these handles. The write ends had to be closed here too, or
  // the reads below would never end.
  if (input != INVALID_HANDLE_VALUE) ::CloseHandle(input);
  if (!started) throw std::runtime_error("CreateProcess failed for " + program);

  // The pause holds the program's main thread, which every output waits for.
  std::atomic<bool> ended{false};
  std::thread pauser;
  if (options.PauseWhen && options.WhilePaused) {
    pauser = std::thread([&] {
      for (; !ended; ::Sleep(1)) {
        // The jump still passes through the loop's one-millisecond sleep.
        if (!options.PauseWhen()) continue;
        ::SuspendThread(process.hThread);
        options.WhilePaused();
        ::ResumeThread(process.hThread);
        return;
      }
    });
  }

  // Standard error is drained by a thread of its own, so that neither pipe can fill up.
  TRunResult result;
  TPipeRead errors = {errRead, {}};
  HANDLE errReader = ::CreateThread(nullptr, 0, ReadInThread, &errors, 0, nullptr);
  result.Stdout = ReadAll(outRead);
  ::WaitForSingleObject(errReader, INFINITE);
  ::CloseHandle(errReader);
  result.Stderr = errors.Bytes;
  ::WaitForSingleObject(process.hProcess, INFINITE);
  ended = true;
  // Joined before the thread handle is closed, because the pauser suspends and resumes through it.
  if (pauser.joinable()) pauser.join();
  DWORD code = 0;
  ::GetExitCodeProcess(process.hProcess, &code);
  // Signal stays 0 here; a crash shows as a code such as 0xC0000005, which becomes -1073741819.
  result.ExitCode = static_cast<int>(code);
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  ::CloseHandle(outRead);
  ::CloseHandle(errRead);
  return result;
}

}  // namespace platform::testing
