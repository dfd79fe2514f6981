// The operating-system services the converter needs: console output, reading a file
// front to back, and writing a new file. One implementation per operating system.
#ifndef CVT2CSV_PLATFORM_PLATFORM_H_
#define CVT2CSV_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// Whether this is the Windows program, for the few rules that differ by system
// above this layer, such as which characters separate folders.
#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// A failed write or close of an output, or a failed read of an open input.
// what() is the one-line text shown to the user, such as "I/O error 28".
class TIoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Memory for a large block that lives long, straight from the system's pages,
// in huge pages where the system offers them. Throws std::bad_alloc.
void* AllocateBlock(size_t size);
void ReleaseBlock(void* block, size_t size);

// Readies the process, first thing: standard streams that are closed are
// opened on the null device, so that no file the program opens takes their
// place; a file-size limit makes a write fail rather than end the process;
// and an interruption (SIGINT, SIGTERM, SIGHUP; Ctrl+C, Ctrl+Break, a closed
// console window) removes the output file in the making before the process
// ends with it.
void PrepareProcess();

// A write to a pipe whose reader is gone then fails with TIoError, rather
// than ending the process.
void IgnoreBrokenPipes();

// Whether the two names name one existing file, however they are spelled.
bool SameFile(const std::string& a, const std::string& b);

// Whether `name` is an existing regular file that begins with `prefix`.
bool FileStartsWith(const std::string& name, std::string_view prefix);

// Runs `run` with the command line, each argument in UTF-8 where the system
// holds them otherwise (Windows, in UTF-16), and returns what it returns.
int RunWithArguments(int argc, char** argv, int (*run)(int, const char* const*));

// The byte that stands for the first character of a command-line argument,
// in the code page of the catalogs where the system has one (the ANSI page on
// Windows): false when that character takes more than one byte.
bool SeparatorByte(std::string_view argument, char& byte);

// Why OpenInputFile failed, found by looking again.
enum class TOpenFailure { NotFound, Folder, AccessDenied, InUse, Other };
TOpenFailure WhyCannotOpen(const std::string& name);

bool FileExists(const std::string& name);

// Whether the program has a console window of its own, as when it was
// started from the file manager, which closes the window when it ends.
bool HasOwnConsoleWindow();
// Waits for a line on standard input, or its end.
void WaitForEnter();
// Whether the console is a window that shows text in UTF-8 correctly, whatever
// its code page; elsewhere (a file, a pipe) bytes go as they are.
bool ConsoleTakesUtf8(bool errorStream);

// The processors this process may run on, at least 1.
unsigned UsableProcessors();

// The user-facing text for a failure with this system's error code.
std::string IoErrorText(int code);

// Write bytes to standard output or standard error unchanged; throw TIoError on failure.
void WriteToConsole(std::string_view bytes);
void WriteToErrorConsole(std::string_view bytes);

// Bytes taken front to back: an open file, or memory in tests and the fuzzer.
class TByteSource {
 public:
  virtual ~TByteSource() = default;
  // Copies up to `size` bytes and returns how many; 0 only at the end. Throws TIoError.
  virtual size_t Read(char* dst, size_t size) = 0;
  // Bytes not yet read, or -1 when the system cannot tell in advance (a pipe).
  virtual int64_t Remaining() const = 0;
};

// Opens an existing file for reading only, without sharing where the system
// has sharing modes; null when it cannot be opened.
std::unique_ptr<TByteSource> OpenInputFile(const std::string& name);

// An output opened for writing only; others may read it meanwhile.
class TOutputFile {
 public:
  // Releases the file without reporting errors; a file in the making is removed.
  virtual ~TOutputFile() = default;
  // Writes every byte or throws TIoError.
  virtual void Write(const char* data, size_t size) = 0;
  // Releases the file, and puts a file in the making in its place; throws
  // TIoError when the system reports a failure, and then removes it.
  virtual void Close() = 0;
};

// Opens the named output; null when it cannot be written, and then nothing
// was created or changed. A new or regular file is made under a temporary
// name in the same folder and takes its name only in Close(), keeping the
// permissions of the file it replaces: until then an earlier file of that
// name stays as it was. Anything else (a device, a pipe) is written directly.
std::unique_ptr<TOutputFile> CreateOutputFile(const std::string& name);
// A regular file that a library writes by its name. It is made empty under a
// temporary name beside `target` and takes the target's name in Commit(),
// keeping the permissions of the file it replaces; destroyed before that, or
// at an interruption, it is removed.
class TStagedFile {
 public:
  virtual ~TStagedFile() = default;
  virtual const std::string& Path() const = 0;
  // The target's folder, for the library's own temporary files, in a form
  // that C runtime calls take; empty when there is none.
  virtual const std::string& Folder() const = 0;
  // Throws TIoError, and then the file is removed with the object.
  virtual void Commit() = 0;
};

// Null when the target may not be written or is not a regular file; then
// nothing was made. Without `replace`, Commit() fails when a file of the
// target's name appeared meanwhile, rather than replace it.
std::unique_ptr<TStagedFile> StageFile(const std::string& target, bool replace = true);

// Standard output as a file; Close() leaves it open for the process.
std::unique_ptr<TOutputFile> StandardOutput();

}  // namespace platform

#endif  // CVT2CSV_PLATFORM_PLATFORM_H_
