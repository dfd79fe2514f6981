#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <thread>

#include "platform/platform.h"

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

class TPosixOutputFile : public TOutputFile {
 public:
  // `owned`: the descriptor is closed with the file; standard output is not.
  TPosixOutputFile(int fd, bool owned) : Fd_(fd), Owned_(owned) {}
  ~TPosixOutputFile() override {
    if (Owned_ && Fd_ >= 0) ::close(Fd_);
  }

  void Write(const char* data, size_t size) override { WriteAll(Fd_, data, size); }

  void Close() override {
    int fd = Fd_;
    Fd_ = -1;
    if (Owned_ && ::close(fd) != 0 && errno != EINTR) ThrowIoError(errno);
  }

 private:
  int Fd_;
  bool Owned_;
};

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

std::unique_ptr<TOutputFile> CreateOutputFile(const std::string& name) {
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  return std::make_unique<TPosixOutputFile>(fd, true);
}

std::unique_ptr<TOutputFile> StandardOutput() {
  return std::make_unique<TPosixOutputFile>(STDOUT_FILENO, false);
}

}  // namespace platform
