#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#include "platform/descriptor_posix.h"
#include "platform/files.h"
#include "platform/pending_output.h"
#include "platform/process.h"
#include "platform/staged_file_of.h"
#include "platform/temporary_name.h"

namespace platform {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

namespace {

class TPosixInputFile : public TByteSource {
 public:
  // `size`: -1 when not known in advance.
  TPosixInputFile(int fd, int64_t size) : Fd_(fd), Left_(size) {}
  ~TPosixInputFile() override { ::close(Fd_); }

  size_t Read(char* dst, size_t size) override {
    for (;;) {
      ssize_t n = ::read(Fd_, dst, size);
      if (n >= 0) {
        if (Left_ >= 0) Left_ = std::max<int64_t>(0, Left_ - n);
        return static_cast<size_t>(n);
      }
      if (errno != EINTR) ThrowIoError(errno);
    }
  }
  int64_t Remaining() const override { return Left_; }

 private:
  int Fd_;
  int64_t Left_;
};

// The temporary files of the output in the making, which an interruption
// removes: the program writes one output after another, but a workbook is
// made of a file that its library writes beside it. Set by the main thread.
constexpr int kPendingSlots = 2;
char gPending[kPendingSlots][PATH_MAX + 64];
std::atomic<bool> gHasPending[kPendingSlots];

// The slot that holds `path`, or -1 when none does.
int SetPending(const std::string& path) {
  if (path.size() >= sizeof gPending[0]) return -1;
  for (int slot = 0; slot < kPendingSlots; ++slot) {
    if (gHasPending[slot]) continue;
    std::memcpy(gPending[slot], path.c_str(), path.size() + 1);
    gHasPending[slot] = true;
    return slot;
  }
  return -1;
}

void ClearPending(int slot) {
  if (slot >= 0) gHasPending[slot] = false;
}

// A file made under a temporary name, which takes its target's name on
// Commit and is removed if it never does.
class TStaging {
 public:
  TStaging(std::string temporary, std::string target)
      : Temporary_(std::move(temporary)),
        Target_(std::move(target)),
        Slot_(SetPending(Temporary_)) {}
  ~TStaging() {
    if (Temporary_.empty()) return;
    ::unlink(Temporary_.c_str());
    ClearPending(Slot_);
  }
  TStaging(const TStaging&) = delete;
  TStaging& operator=(const TStaging&) = delete;

  const std::string& Temporary() const { return Temporary_; }
  // `replace`: whether a file that took the target's name meanwhile is replaced.
  void Commit(bool replace = true) {
    // The name taken and the file known as taken in one step: a stop between
    // would end a conversion that is done as interrupted.
    TInterruptsDeferred committing;
    if (!replace) {
      // A new name only: a link fails where a file is already.
      if (::link(Temporary_.c_str(), Target_.c_str()) != 0) ThrowIoError(errno);
      ::unlink(Temporary_.c_str());
    } else if (::rename(Temporary_.c_str(), Target_.c_str()) != 0) {
      ThrowIoError(errno);
    }
    Temporary_.clear();
    ClearPending(Slot_);
    OutputTookItsName();
  }

 private:
  std::string Temporary_;
  std::string Target_;
  const int Slot_;
};

class TPosixOutputFile : public TOutputFile {
 public:
  // `owned`: the descriptor is closed with the file; standard output is not.
  // `staging`: the file in the making, put in place on Close, replacing a
  // file of its name there only with `replace`.
  TPosixOutputFile(int fd, bool owned, std::unique_ptr<TStaging> staging = nullptr,
                   bool replace = true)
      : Fd_(fd), Owned_(owned), Staging_(std::move(staging)), Replace_(replace) {}
  ~TPosixOutputFile() override {
    if (Owned_ && Fd_ >= 0) ::close(Fd_);
  }

  void Write(const char* data, size_t size) override { WriteAll(Fd_, data, size); }

  void Close() override {
    int fd = std::exchange(Fd_, -1);
    if (Owned_ && ::close(fd) != 0 && errno != EINTR) ThrowIoError(errno);
    if (Staging_) Staging_->Commit(Replace_);
  }

 private:
  int Fd_;
  bool Owned_;
  std::unique_ptr<TStaging> Staging_;
  bool Replace_;
};

// The file that `name` stands for: the target of a symbolic link, followed
// through every link even when the last one dangles, so that the links stay
// and the file they point to is written.
std::string ResolvedTarget(const std::string& name) {
  std::string target = name;
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
    std::string link(PATH_MAX, '\0');
    const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
    if (n <= 0 || static_cast<size_t>(n) >= link.size()) return target;
    link.resize(static_cast<size_t>(n));
    target = link[0] == '/' ? link : FolderOf(target) + link;
  }
  return target;
}

// A new file beside `target`, named after it and hidden, created here alone;
// -1 when the folder does not take it.
int CreateBeside(const std::string& target, std::string& path) {
  const std::string folder = FolderOf(target);
  const std::string base = target.substr(folder.size());
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = folder + TemporaryName(".", base,
                                  "." + std::to_string(::getpid()) + "-" +
                                      std::to_string(counter++) + ".tmp");
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// What an open of an input that failed with `code` concerns.
TFileProblem InputProblem(int code) {
  switch (code) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
      return TFileProblem::NotFound;
    case EACCES:
    case EPERM:
      return TFileProblem::AccessDenied;
    case EISDIR:
      return TFileProblem::IsFolder;
    default:
      return TFileProblem::Other;
  }
}

// What a creation of a new file beside the target that failed with `code` concerns.
TFileProblem FolderProblem(int code) {
  switch (code) {
    case ENOENT:
    case ENOTDIR:
      return TFileProblem::NoFolder;
    case EACCES:
    case EPERM:
    case EROFS:
      return TFileProblem::FolderRefused;
    default:
      return TFileProblem::Other;
  }
}

}  // namespace

void RemovePendingOutput() {
  for (int slot = 0; slot < kPendingSlots; ++slot) {
    if (gHasPending[slot]) ::unlink(gPending[slot]);
  }
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first, second;
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool FileStartsWith(const std::string& name, std::string_view prefix) {
  int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  std::string start(prefix.size(), '\0');
  bool starts = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                ::read(fd, start.data(), start.size()) == static_cast<ssize_t>(start.size()) &&
                start == prefix;
  ::close(fd);
  return starts;
}

bool FileExists(const std::string& name) {
  struct stat st;
  return ::lstat(name.c_str(), &st) == 0;
}

int64_t ModificationTime(const std::string& name) {
  struct stat st;
  return ::stat(name.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_mtime) : 0;
}

std::string DocumentsFolder() {
  const struct passwd* user = ::getpwuid(::getuid());
  if (user == nullptr || user->pw_dir == nullptr || user->pw_dir[0] == '\0') return {};
  std::string home = user->pw_dir;
  if (home.back() != '/') home += '/';
  struct stat st;
  const std::string documents = home + "Documents/";
  return ::stat(documents.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? documents : home;
}

bool CanCreateFilesIn(const std::string& folder) {
  return ::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) == 0;
}

bool IsTemporaryFolder(const std::string& /*folder*/) { return false; }

std::unique_ptr<TByteSource> OpenInputFile(const std::string& name, TFileFailure& failure) {
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    failure = {InputProblem(errno), errno};
    return nullptr;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    failure = S_ISDIR(st.st_mode) ? TFileFailure{TFileProblem::IsFolder, EISDIR}
                                  : TFileFailure{TFileProblem::Other, errno};
    ::close(fd);
    return nullptr;
  }
  int64_t size = S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : -1;
  return std::make_unique<TPosixInputFile>(fd, size);
}

std::unique_ptr<TByteSource> OpenInputFile(const std::string& name) {
  TFileFailure failure;
  return OpenInputFile(name, failure);
}

// A file open here may always be deleted.
std::unique_ptr<TByteSource> OpenDeletableInput(const std::string& name, TFileFailure& failure) {
  return OpenInputFile(name, failure);
}

namespace {

// A regular file in the making for `target`, which already holds the
// permissions of the file it replaces; its descriptor in `fd`. Null when the
// target may not be written, and then `failure` says why.
std::unique_ptr<TStaging> Stage(const std::string& target, const struct stat* existing, int& fd,
                                TFileFailure& failure) {
  if (existing != nullptr) {
    // A file that may not be written is not replaced either.
    int probe = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (probe < 0) {
      failure = {errno == EACCES || errno == EPERM || errno == EROFS ? TFileProblem::AccessDenied
                                                                     : TFileProblem::Other,
                 errno};
      return nullptr;
    }
    ::close(probe);
  }
  std::string temporary;
  std::unique_ptr<TStaging> staging;
  {
    // Made and known to an interruption at once: one between would leave it.
    TInterruptsDeferred registering;
    fd = CreateBeside(target, temporary);
    if (fd < 0) {
      failure = {FolderProblem(errno), errno};
      return nullptr;
    }
    staging = std::make_unique<TStaging>(temporary, target);
  }
  if (existing != nullptr) {
    // The owner and group where the system lets this user give them, and
    // then the permissions, which a change of owner may clear.
    if (::fchown(fd, existing->st_uid, existing->st_gid) != 0) {
      // An ordinary user may not give a file away: it stays theirs.
    }
    ::fchmod(fd, existing->st_mode & 07777);
  }
  return staging;
}

}  // namespace

std::unique_ptr<TOutputFile> CreateOutputFile(const std::string& name, bool replace,
                                              TFileFailure& failure) {
  const std::string target = ResolvedTarget(name);
  struct stat st;
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    failure = {TFileProblem::IsFolder, EISDIR};
    return nullptr;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
      failure = {
          errno == EACCES || errno == EPERM ? TFileProblem::AccessDenied : TFileProblem::Other,
          errno};
      return nullptr;
    }
    return std::make_unique<TPosixOutputFile>(fd, true);
  }
  int fd = -1;
  std::unique_ptr<TStaging> staging = Stage(target, exists ? &st : nullptr, fd, failure);
  if (!staging) return nullptr;
  return std::make_unique<TPosixOutputFile>(fd, true, std::move(staging), replace);
}

std::unique_ptr<TOutputFile> CreateOutputFile(const std::string& name, bool replace) {
  TFileFailure failure;
  return CreateOutputFile(name, replace, failure);
}

std::unique_ptr<TStagedFile> StageFile(const std::string& name, bool replace,
                                       TFileFailure& failure) {
  const std::string target = ResolvedTarget(name);
  struct stat st;
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    failure = S_ISDIR(st.st_mode) ? TFileFailure{TFileProblem::IsFolder, EISDIR}
                                  : TFileFailure{TFileProblem::NotRegular, 0};
    return nullptr;
  }
  int fd = -1;
  std::unique_ptr<TStaging> staging = Stage(target, exists ? &st : nullptr, fd, failure);
  if (!staging) return nullptr;
  ::close(fd);
  const std::string folder = FolderOf(target);
  const std::string path = staging->Temporary();
  return std::make_unique<TStagedFileOf<TStaging>>(std::move(staging), path,
                                                   folder.empty() ? "." : folder, replace);
}

std::unique_ptr<TStagedFile> StageFile(const std::string& name, bool replace) {
  TFileFailure failure;
  return StageFile(name, replace, failure);
}

std::unique_ptr<TOutputFile> StandardOutput() {
  return std::make_unique<TPosixOutputFile>(STDOUT_FILENO, false);
}

}  // namespace platform
