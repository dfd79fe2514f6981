// Files: reading an input front to back, writing an output that replaces an
// earlier file only once whole, and what can be known about a name.
#ifndef CVT2CSV_PLATFORM_FILES_H_
#define CVT2CSV_PLATFORM_FILES_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/io_error.h"

namespace platform {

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

// Why OpenInputFile failed, found by looking again.
enum class TOpenFailure { NotFound, Folder, AccessDenied, InUse, Other };
TOpenFailure WhyCannotOpen(const std::string& name);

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

// Standard output as a file; Close() leaves it open for the process.
std::unique_ptr<TOutputFile> StandardOutput();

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

// Whether the two names name one existing file, however they are spelled.
bool SameFile(const std::string& a, const std::string& b);

// Whether `name` is an existing regular file that begins with `prefix`.
bool FileStartsWith(const std::string& name, std::string_view prefix);

bool FileExists(const std::string& name);

}  // namespace platform

#endif  // CVT2CSV_PLATFORM_FILES_H_
