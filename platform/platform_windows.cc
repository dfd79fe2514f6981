#include <windows.h>

#include <algorithm>
#include <new>

#include "platform/platform.h"

namespace platform {
namespace {

[[noreturn]] void ThrowLastError() {
  throw TIoError(IoErrorText(static_cast<int>(::GetLastError())));
}

// WriteFile takes at most a DWORD's worth of bytes at a time.
constexpr size_t kMaxPiece = 1u << 30;

void WriteAll(HANDLE handle, const char* data, size_t size) {
  while (size > 0) {
    DWORD written = 0;
    DWORD piece = static_cast<DWORD>(std::min(size, kMaxPiece));
    if (!::WriteFile(handle, data, piece, &written, nullptr)) ThrowLastError();
    data += written;
    size -= written;
  }
}

class TWindowsInputFile : public TByteSource {
 public:
  // `size`: -1 when not known in advance.
  TWindowsInputFile(HANDLE handle, int64_t size) : Handle_(handle), Left_(size) {}
  ~TWindowsInputFile() override { ::CloseHandle(Handle_); }

  size_t Read(char* dst, size_t size) override {
    DWORD read = 0;
    if (!::ReadFile(Handle_, dst, static_cast<DWORD>(std::min(size, kMaxPiece)), &read, nullptr)) {
      if (::GetLastError() == ERROR_BROKEN_PIPE) return 0;  // The writing end is closed.
      ThrowLastError();
    }
    if (Left_ >= 0) Left_ = std::max<int64_t>(0, Left_ - int64_t{read});
    return read;
  }
  int64_t Remaining() const override { return Left_; }

 private:
  HANDLE Handle_;
  int64_t Left_;
};

class TWindowsOutputFile : public TOutputFile {
 public:
  // `owned`: the handle is closed with the file; standard output is not.
  TWindowsOutputFile(HANDLE handle, bool owned) : Handle_(handle), Owned_(owned) {}
  ~TWindowsOutputFile() override {
    if (Owned_ && Handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(Handle_);
  }

  void Write(const char* data, size_t size) override { WriteAll(Handle_, data, size); }

  void Close() override {
    HANDLE handle = Handle_;
    Handle_ = INVALID_HANDLE_VALUE;
    if (Owned_ && !::CloseHandle(handle)) ThrowLastError();
  }

 private:
  HANDLE Handle_;
  bool Owned_;
};

}  // namespace

unsigned UsableProcessors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  unsigned count = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) {
    for (; process != 0; process &= process - 1) ++count;
  }
  return count > 0 ? count : 1;
}

std::string IoErrorText(int code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
      return "File not found";
    case ERROR_PATH_NOT_FOUND:
      return "Invalid filename";
    case ERROR_TOO_MANY_OPEN_FILES:
      return "Too many open files";
    case ERROR_ACCESS_DENIED:
      return "File access denied";
    default:
      return "I/O error " + std::to_string(code);
  }
}

void* AllocateBlock(size_t size) {
  void* block = ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void ReleaseBlock(void* block, size_t /*size*/) { ::VirtualFree(block, 0, MEM_RELEASE); }

void WriteToConsole(std::string_view bytes) {
  // Straight to the handle: no C runtime text mode that would turn "\r\n" into "\r\r\n".
  WriteAll(::GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), bytes.size());
}

void WriteToErrorConsole(std::string_view bytes) {
  WriteAll(::GetStdHandle(STD_ERROR_HANDLE), bytes.data(), bytes.size());
}

std::unique_ptr<TByteSource> OpenInputFile(const std::string& name) {
  // No sharing: while the file is open here, no other open of it succeeds.
  HANDLE handle = ::CreateFileA(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  int64_t size = -1;
  LARGE_INTEGER length;
  if (::GetFileType(handle) == FILE_TYPE_DISK && ::GetFileSizeEx(handle, &length)) {
    size = length.QuadPart;
  }
  return std::make_unique<TWindowsInputFile>(handle, size);
}

std::unique_ptr<TOutputFile> CreateOutputFile(const std::string& name) {
  // Others may read the file while it is written, but not write it.
  HANDLE handle = ::CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<TWindowsOutputFile>(handle, true);
}

std::unique_ptr<TOutputFile> StandardOutput() {
  return std::make_unique<TWindowsOutputFile>(::GetStdHandle(STD_OUTPUT_HANDLE), false);
}

}  // namespace platform
