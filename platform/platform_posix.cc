#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <thread>
#include <utility>

#include "platform/platform.h"
#include "platform/staged_file_of.h"

namespace platform {
namespace {

[[noreturn]] void ThrowIoError(int code) { throw TIoError(IoErrorText(code)); }

// Writes all bytes to a descriptor, retrying after signals and partial writes.
void WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowIoError(errno);
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
}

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

// The temporary file of the output in the making, which an interruption
// removes. One at a time: the program writes one output after another.
char gPending[PATH_MAX + 64];
std::atomic<bool> gHasPending{false};

void SetPending(const std::string& path) {
  if (path.size() >= sizeof gPending) return;
  std::memcpy(gPending, path.c_str(), path.size() + 1);
  gHasPending = true;
}

void ClearPending() { gHasPending = false; }

// Runs in a signal handler: only async-signal-safe calls.
void RemovePendingAndDie(int signal) {
  if (gHasPending) ::unlink(gPending);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

// A file made under a temporary name, which takes its target's name on
// Commit and is removed if it never does.
class TStaging {
 public:
  TStaging(std::string temporary, std::string target)
      : Temporary_(std::move(temporary)), Target_(std::move(target)) {
    SetPending(Temporary_);
  }
  ~TStaging() {
    if (Temporary_.empty()) return;
    ::unlink(Temporary_.c_str());
    ClearPending();
  }
  TStaging(const TStaging&) = delete;
  TStaging& operator=(const TStaging&) = delete;

  const std::string& Temporary() const { return Temporary_; }
  // `replace`: whether a file that took the target's name meanwhile is replaced.
  void Commit(bool replace = true) {
    if (!replace) {
      // A new name only: a link fails where a file is already.
      if (::link(Temporary_.c_str(), Target_.c_str()) != 0) ThrowIoError(errno);
      ::unlink(Temporary_.c_str());
    } else if (::rename(Temporary_.c_str(), Target_.c_str()) != 0) {
      ThrowIoError(errno);
    }
    Temporary_.clear();
    ClearPending();
  }

 private:
  std::string Temporary_;
  std::string Target_;
};

class TPosixOutputFile : public TOutputFile {
 public:
  // `owned`: the descriptor is closed with the file; standard output is not.
  // `staging`: the file in the making, put in place on Close.
  TPosixOutputFile(int fd, bool owned, std::unique_ptr<TStaging> staging = nullptr)
      : Fd_(fd), Owned_(owned), Staging_(std::move(staging)) {}
  ~TPosixOutputFile() override {
    if (Owned_ && Fd_ >= 0) ::close(Fd_);
  }

  void Write(const char* data, size_t size) override { WriteAll(Fd_, data, size); }

  void Close() override {
    int fd = std::exchange(Fd_, -1);
    if (Owned_ && ::close(fd) != 0 && errno != EINTR) ThrowIoError(errno);
    if (Staging_) Staging_->Commit();
  }

 private:
  int Fd_;
  bool Owned_;
  std::unique_ptr<TStaging> Staging_;
};

// The file that `name` stands for: the target of a symbolic link, so that
// the link stays and the file it points to is replaced.
std::string ResolvedTarget(const std::string& name) {
  struct stat st;
  if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return name;
  char* real = ::realpath(name.c_str(), nullptr);
  if (real == nullptr) return name;
  std::string resolved(real);
  ::free(real);
  return resolved;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// A new file beside `target`, named after it and hidden, created here alone;
// -1 when the folder does not take it.
int CreateBeside(const std::string& target, std::string& path) {
  const std::string folder = FolderOf(target);
  const std::string base = target.substr(folder.size());
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = folder + "." + base + "." + std::to_string(::getpid()) + "-" +
           std::to_string(counter++) + ".tmp";
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

std::string IoErrorText(int code) {
  switch (code) {
    case ENOENT:
      return "File not found";
    case ENOTDIR:
    case ENAMETOOLONG:
      return "Invalid filename";
    case EMFILE:
    case ENFILE:
      return "Too many open files";
    case EACCES:
    case EPERM:
    case EROFS:
      return "File access denied";
    default:
      return "I/O error " + std::to_string(code);
  }
}

void* AllocateBlock(size_t size) {
  void* block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
  ::madvise(block, size, MADV_HUGEPAGE);  // Fewer page faults; a refusal changes nothing else.
#endif
  return block;
}

void ReleaseBlock(void* block, size_t size) { ::munmap(block, size); }

void PrepareProcess() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
      if (null >= 0 && null != fd) {
        ::dup2(null, fd);
        ::close(null);
      }
    }
  }
  ::signal(SIGXFSZ, SIG_IGN);
  struct sigaction action = {};
  action.sa_handler = RemovePendingAndDie;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old;
    // A signal that the caller ignores (nohup) stays ignored.
    if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

void IgnoreBrokenPipes() { ::signal(SIGPIPE, SIG_IGN); }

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

bool SeparatorByte(std::string_view argument, char& byte) {
  // Arguments are taken as UTF-8: a lead byte followed by its continuation
  // bytes is one character; any other byte stands alone.
  if (argument.empty()) return false;
  const auto lead = static_cast<unsigned char>(argument[0]);
  const size_t size = lead >= 0xF0 && lead <= 0xF4   ? 4
                      : lead >= 0xE0 && lead <= 0xEF ? 3
                      : lead >= 0xC2 && lead <= 0xDF ? 2
                                                     : 1;
  bool multiByte = size > 1 && argument.size() >= size;
  for (size_t i = 1; multiByte && i < size; ++i) {
    multiByte = (static_cast<unsigned char>(argument[i]) & 0xC0) == 0x80;
  }
  byte = argument[0];
  return !multiByte;
}

int RunWithArguments(int argc, char** argv, int (*run)(int, const char* const*)) {
  return run(argc, argv);
}

TOpenFailure WhyCannotOpen(const std::string& name) {
  struct stat st;
  if (::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return TOpenFailure::Folder;
  int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return TOpenFailure::Other;
  }
  switch (errno) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
      return TOpenFailure::NotFound;
    case EACCES:
    case EPERM:
      return TOpenFailure::AccessDenied;
    default:
      return TOpenFailure::Other;
  }
}

bool FileExists(const std::string& name) {
  struct stat st;
  return ::lstat(name.c_str(), &st) == 0;
}

bool HasOwnConsoleWindow() { return false; }  // A terminal keeps its window open itself.

void WaitForEnter() {
  char c = 0;
  while (::read(STDIN_FILENO, &c, 1) == 1 && c != '\n') {
  }
}

bool ConsoleTakesUtf8(bool /*errorStream*/) { return false; }  // Bytes go as they are.

unsigned UsableProcessors() {
#ifdef CPU_COUNT
  // Those the process is bound to, which may be fewer than the machine has.
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&set));
  }
#endif
  const unsigned count = std::thread::hardware_concurrency();
  return count > 0 ? count : 1;
}

void WriteToConsole(std::string_view bytes) { WriteAll(STDOUT_FILENO, bytes.data(), bytes.size()); }

void WriteToErrorConsole(std::string_view bytes) {
  WriteAll(STDERR_FILENO, bytes.data(), bytes.size());
}

std::unique_ptr<TByteSource> OpenInputFile(const std::string& name) {
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  int64_t size = S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : -1;
  return std::make_unique<TPosixInputFile>(fd, size);
}

namespace {

// A regular file in the making for `target`, which already holds the
// permissions of the file it replaces; its descriptor in `fd`. Null when the
// target may not be written.
std::unique_ptr<TStaging> Stage(const std::string& target, const struct stat* existing, int& fd) {
  if (existing != nullptr) {
    // A file that may not be written is not replaced either.
    int probe = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (probe < 0) return nullptr;
    ::close(probe);
  }
  std::string temporary;
  fd = CreateBeside(target, temporary);
  if (fd < 0) return nullptr;
  auto staging = std::make_unique<TStaging>(temporary, target);
  if (existing != nullptr) ::fchmod(fd, existing->st_mode & 07777);  // Owners may differ.
  return staging;
}

}  // namespace

std::unique_ptr<TOutputFile> CreateOutputFile(const std::string& name) {
  const std::string target = ResolvedTarget(name);
  struct stat st;
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return nullptr;
  if (exists && !S_ISREG(st.st_mode)) {
    int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return nullptr;
    return std::make_unique<TPosixOutputFile>(fd, true);
  }
  int fd = -1;
  std::unique_ptr<TStaging> staging = Stage(target, exists ? &st : nullptr, fd);
  if (!staging) return nullptr;
  return std::make_unique<TPosixOutputFile>(fd, true, std::move(staging));
}

std::unique_ptr<TStagedFile> StageFile(const std::string& name, bool replace) {
  const std::string target = ResolvedTarget(name);
  struct stat st;
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return nullptr;
  int fd = -1;
  std::unique_ptr<TStaging> staging = Stage(target, exists ? &st : nullptr, fd);
  if (!staging) return nullptr;
  ::close(fd);
  const std::string folder = FolderOf(target);
  return std::make_unique<TStagedFileOf<TStaging>>(std::move(staging),
                                                   folder.empty() ? "." : folder, replace);
}

std::unique_ptr<TOutputFile> StandardOutput() {
  return std::make_unique<TPosixOutputFile>(STDOUT_FILENO, false);
}

}  // namespace platform
