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

// Why a file could not be opened or made, as the failing call told it: the
// kind of problem, and the system's own error number where it gave one.
enum class TFileProblem {
  None,
  NotFound,       // The file does not exist.
  IsFolder,       // The name is a folder's.
  AccessDenied,   // The file may not be read, or written.
  InUse,          // Another program holds it open without sharing.
  NoFolder,       // The output's folder does not exist.
  FolderRefused,  // The output's folder takes no new files.
  Exists,         // A file of that name exists, and may not be replaced.
  NotRegular,     // A device or pipe, where a regular file is needed.
  Other,
};
struct TFileFailure {
  TFileProblem Problem = TFileProblem::None;
  int Code = 0;  // errno, or the Windows error code; 0 when none.
};

// Opens an existing file for reading only, without sharing where the system
// has sharing modes; null when it cannot be opened, and then `failure` says why.
std::unique_ptr<TByteSource> OpenInputFile(const std::string& name, TFileFailure& failure);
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
// was created or changed and `failure` says why. A new or regular file is made under a temporary
// name in the same folder and takes its name only in Close(), keeping the
// permissions of the file it replaces: until then an earlier file of that
// name stays as it was; without `replace`, Close() fails when a file of that
// name appeared meanwhile, rather than replace it. Anything else (a device, a
// pipe) is written directly.
std::unique_ptr<TOutputFile> CreateOutputFile(const std::string& name, bool replace,
                                              TFileFailure& failure);
std::unique_ptr<TOutputFile> CreateOutputFile(const std::string& name, bool replace = true);

// Standard output as a file; Close() leaves it open for the process.
std::unique_ptr<TOutputFile> StandardOutput();

// A regular file that a library writes by its name. It is made empty under a
// temporary name beside `target` and takes the target's name in Commit(),
// keeping the permissions of the file it replaces; destroyed before that, or
// at an interruption, it is removed.
class TStagedFile {
 public:
  virtual ~TStagedFile() = default;
  // The temporary file's name, and the target's folder for the library's own
  // temporary files, both in UTF-8; on Windows absolute and marked as long
  // paths, for a library that opens names with the wide functions.
  virtual const std::string& Path() const = 0;
  virtual const std::string& Folder() const = 0;
  // The file as it now is, for reading back; throws TIoError when it cannot
  // be opened. On Windows the open lets an interruption remove the file meanwhile.
  virtual std::unique_ptr<TByteSource> ReadBack() const = 0;
  // Throws TIoError, and then the file is removed with the object.
  virtual void Commit() = 0;
};

// Null when the target may not be written or is not a regular file; then
// nothing was made and `failure` says why. Without `replace`, Commit() fails
// when a file of the target's name appeared meanwhile, rather than replace it.
std::unique_ptr<TStagedFile> StageFile(const std::string& target, bool replace,
                                       TFileFailure& failure);
std::unique_ptr<TStagedFile> StageFile(const std::string& target, bool replace = true);

// Whether the two names name one existing file, however they are spelled.
bool SameFile(const std::string& a, const std::string& b);

// Whether `name` is an existing regular file that begins with `prefix`.
bool FileStartsWith(const std::string& name, std::string_view prefix);

bool FileExists(const std::string& name);

// When `name` was last written, in seconds since 1970 (UTC); 0 when unknown.
int64_t ModificationTime(const std::string& name);

// Where dropped catalogs' outputs go when their own folder will not do: the
// user's documents folder, ending in a separator; empty when there is none.
std::string DocumentsFolder();
// The folder part of `path`, with its separator; empty for none.
std::string FolderOf(const std::string& path);
// Whether new files can be made in `folder` (a name ending in a separator,
// or empty for the current folder): a read-only share or disc takes none.
bool CanCreateFilesIn(const std::string& folder);
// Whether `folder` lies in the system's temporary folder, where the file
// manager puts the copy of a file dragged out of a zip (Windows); never on
// systems whose file managers do no such thing.
bool IsTemporaryFolder(const std::string& folder);

}  // namespace platform

#endif  // CVT2CSV_PLATFORM_FILES_H_
