#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <utility>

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

// The temporary file of the output in the making, which an interruption
// removes. One at a time: the program writes one output after another.
std::atomic<bool> gHasPending{false};
char gPending[MAX_PATH + 64];

// Runs on a thread of its own while the rest of the process goes on; the
// file was opened with FILE_SHARE_DELETE, so it goes when the process ends.
BOOL WINAPI RemovePending(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
    if (gHasPending.exchange(false)) ::DeleteFileA(gPending);
  }
  return FALSE;  // The system's own handling ends the process.
}

// A file made under a temporary name, which takes its target's name on
// Commit and is removed if it never does.
class TStaging {
 public:
  TStaging(std::string temporary, std::string target)
      : Temporary_(std::move(temporary)), Target_(std::move(target)) {
    if (Temporary_.size() < sizeof gPending) {
      std::memcpy(gPending, Temporary_.c_str(), Temporary_.size() + 1);
      gHasPending = true;
    }
  }
  ~TStaging() {
    if (Temporary_.empty()) return;
    gHasPending = false;
    ::DeleteFileA(Temporary_.c_str());
  }
  TStaging(const TStaging&) = delete;
  TStaging& operator=(const TStaging&) = delete;

  const std::string& Temporary() const { return Temporary_; }
  void Commit() {
    if (!::MoveFileExA(Temporary_.c_str(), Target_.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      ThrowLastError();
    }
    Temporary_.clear();
    gHasPending = false;
  }

 private:
  std::string Temporary_;
  std::string Target_;
};

class TWindowsOutputFile : public TOutputFile {
 public:
  // `owned`: the handle is closed with the file; standard output is not.
  // `staging`: the file in the making, put in place on Close.
  TWindowsOutputFile(HANDLE handle, bool owned, std::unique_ptr<TStaging> staging = nullptr)
      : Handle_(handle), Owned_(owned), Staging_(std::move(staging)) {}
  ~TWindowsOutputFile() override {
    if (Owned_ && Handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(Handle_);
  }

  void Write(const char* data, size_t size) override { WriteAll(Handle_, data, size); }

  void Close() override {
    HANDLE handle = std::exchange(Handle_, INVALID_HANDLE_VALUE);
    if (Owned_ && !::CloseHandle(handle)) ThrowLastError();
    if (Staging_) Staging_->Commit();
  }

 private:
  HANDLE Handle_;
  bool Owned_;
  std::unique_ptr<TStaging> Staging_;
};

class TWindowsStagedFile : public TStagedFile {
 public:
  TWindowsStagedFile(std::unique_ptr<TStaging> staging, std::string folder)
      : Staging_(std::move(staging)), Folder_(std::move(folder)) {}
  const std::string& Path() const override { return Staging_->Temporary(); }
  const std::string& Folder() const override { return Folder_; }
  void Commit() override { Staging_->Commit(); }

 private:
  std::unique_ptr<TStaging> Staging_;
  std::string Folder_;
};

// A new file beside `target`, named after it, created here alone.
HANDLE CreateBeside(const std::string& target, std::string& path) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = target + "." + std::to_string(::GetCurrentProcessId()) + "-" +
           std::to_string(counter++) + ".tmp";
    HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) return handle;
  }
  return INVALID_HANDLE_VALUE;
}

// The system's identity of an existing file: its volume and index.
bool IdentityOf(const std::string& name, BY_HANDLE_FILE_INFORMATION& info) {
  HANDLE handle =
      ::CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool known = ::GetFileInformationByHandle(handle, &info) != 0;
  ::CloseHandle(handle);
  return known;
}

}  // namespace

void PrepareProcess() { ::SetConsoleCtrlHandler(RemovePending, TRUE); }

void IgnoreBrokenPipes() {}  // A write to a closed pipe fails here anyway.

bool SameFile(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION first, second;
  return IdentityOf(a, first) && IdentityOf(b, second) &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

bool FileStartsWith(const std::string& name, std::string_view prefix) {
  HANDLE handle = ::CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  std::string start(prefix.size(), '\0');
  DWORD read = 0;
  const bool starts =
      ::GetFileType(handle) == FILE_TYPE_DISK &&
      ::ReadFile(handle, start.data(), static_cast<DWORD>(start.size()), &read, nullptr) &&
      read == start.size() && start == prefix;
  ::CloseHandle(handle);
  return starts;
}

size_t FirstCharacterSize(std::string_view argument) {
  // Arguments come in the ANSI code page, where a lead byte starts a character of two.
  if (argument.empty()) return 0;
  return argument.size() >= 2 && ::IsDBCSLeadByte(static_cast<BYTE>(argument[0])) ? 2 : 1;
}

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

namespace {

// What is there under `name`, looked at without standing in anyone's way; a
// device is left open in `device` when one is asked for.
enum class TTarget { Missing, File, Device, Refused };

// A file that another program holds open without letting others write is
// refused now, before anything is made.
TTarget Look(const std::string& name, HANDLE* device) {
  HANDLE existing = ::CreateFileA(name.c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (existing == INVALID_HANDLE_VALUE) {
    return ::GetLastError() == ERROR_FILE_NOT_FOUND ? TTarget::Missing : TTarget::Refused;
  }
  const bool disk = ::GetFileType(existing) == FILE_TYPE_DISK;
  if (!disk && device != nullptr) {
    *device = existing;
  } else {
    ::CloseHandle(existing);
  }
  return disk ? TTarget::File : TTarget::Device;
}

std::unique_ptr<TStaging> Stage(const std::string& target, HANDLE& handle) {
  std::string temporary;
  handle = CreateBeside(target, temporary);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<TStaging>(temporary, target);
}

}  // namespace

std::unique_ptr<TOutputFile> CreateOutputFile(const std::string& name) {
  HANDLE handle = INVALID_HANDLE_VALUE;
  switch (Look(name, &handle)) {
    case TTarget::Refused:
      return nullptr;
    case TTarget::Device:
      return std::make_unique<TWindowsOutputFile>(handle, true);
    case TTarget::Missing:
    case TTarget::File:
      break;
  }
  std::unique_ptr<TStaging> staging = Stage(name, handle);
  if (!staging) return nullptr;
  return std::make_unique<TWindowsOutputFile>(handle, true, std::move(staging));
}

std::unique_ptr<TStagedFile> StageFile(const std::string& name) {
  const TTarget target = Look(name, nullptr);
  if (target == TTarget::Refused || target == TTarget::Device) return nullptr;
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::unique_ptr<TStaging> staging = Stage(name, handle);
  if (!staging) return nullptr;
  ::CloseHandle(handle);
  const size_t slash = name.find_last_of("\\/");
  const std::string folder = slash == std::string::npos ? "." : name.substr(0, slash + 1);
  return std::make_unique<TWindowsStagedFile>(std::move(staging), folder);
}

std::unique_ptr<TOutputFile> StandardOutput() {
  return std::make_unique<TWindowsOutputFile>(::GetStdHandle(STD_OUTPUT_HANDLE), false);
}

}  // namespace platform
