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

// An output file created or truncated for writing only; others may read it meanwhile.
class TOutputFile {
 public:
  virtual ~TOutputFile() = default;  // Releases the file without reporting errors.
  // Writes every byte or throws TIoError.
  virtual void Write(const char* data, size_t size) = 0;
  // Releases the file; throws TIoError when the system reports a failure.
  virtual void Close() = 0;
};

// Creates or truncates the named file; null when that fails, and then nothing was created.
std::unique_ptr<TOutputFile> CreateOutputFile(const std::string& name);
// Standard output as a file; Close() leaves it open for the process.
std::unique_ptr<TOutputFile> StandardOutput();

}  // namespace platform

#endif  // CVT2CSV_PLATFORM_PLATFORM_H_
