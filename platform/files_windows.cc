#include <windows.h>
// After windows.h, which it needs.
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <utility>

#include "platform/files.h"
#include "platform/pending_output.h"
#include "platform/process.h"
#include "platform/staged_file_of.h"
#include "platform/temporary_name.h"
#include "platform/wide_windows.h"

namespace platform {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

namespace {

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

// The temporary files of the output in the making, which an interruption
// removes: the program writes one output after another, but a workbook is
// made of a file that its library writes beside it. Set by the main thread.
constexpr int kPendingSlots = 2;
std::atomic<bool> gHasPending[kPendingSlots];
wchar_t gPending[kPendingSlots][32768];

// The slot that holds `path`, or -1 when none does.
int SetPending(const std::wstring& path) {
  if (path.size() >= sizeof gPending[0] / sizeof gPending[0][0]) return -1;
  for (int slot = 0; slot < kPendingSlots; ++slot) {
    if (gHasPending[slot]) continue;
    std::memcpy(gPending[slot], path.c_str(), (path.size() + 1) * sizeof(wchar_t));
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
        Slot_(SetPending(WidePath(Temporary_))) {}
  ~TStaging() {
    if (Temporary_.empty()) return;
    ClearPending(Slot_);
    ::DeleteFileW(WidePath(Temporary_).c_str());
  }
  TStaging(const TStaging&) = delete;
  TStaging& operator=(const TStaging&) = delete;

  const std::string& Temporary() const { return Temporary_; }
  // `replace`: whether a file that took the target's name meanwhile is replaced.
  void Commit(bool replace = true) {
    // The name taken and the file known as taken in one step: a stop between
    // would end a conversion that is done as interrupted.
    TInterruptsDeferred committing;
    const std::wstring temporary = WidePath(Temporary_);
    const std::wstring target = WidePath(Target_);
    // Replacing keeps what the earlier file had beside its bytes: its
    // attributes (hidden, say), its security and its creation time. Where the
    // system will not, the file is moved over it.
    const DWORD earlier = ::GetFileAttributesW(target.c_str());
    const bool replaced = replace && earlier != INVALID_FILE_ATTRIBUTES &&
                          ::ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                                         REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (!replaced && !::MoveFileExW(temporary.c_str(), target.c_str(), flags)) ThrowLastError();
    // Attributes given again, for systems that do not keep them on replacing.
    constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                            FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if (earlier != INVALID_FILE_ATTRIBUTES && (earlier & kKept) != 0) {
      ::SetFileAttributesW(target.c_str(), earlier & kKept);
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

class TWindowsOutputFile : public TOutputFile {
 public:
  // `owned`: the handle is closed with the file; standard output is not.
  // `staging`: the file in the making, put in place on Close, replacing a
  // file of its name there only with `replace`.
  TWindowsOutputFile(HANDLE handle, bool owned, std::unique_ptr<TStaging> staging = nullptr,
                     bool replace = true)
      : Handle_(handle), Owned_(owned), Staging_(std::move(staging)), Replace_(replace) {}
  ~TWindowsOutputFile() override {
    if (Owned_ && Handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(Handle_);
  }

  void Write(const char* data, size_t size) override { WriteAll(Handle_, data, size); }

  void Close() override {
    HANDLE handle = std::exchange(Handle_, INVALID_HANDLE_VALUE);
    if (Owned_ && !::CloseHandle(handle)) ThrowLastError();
    if (Staging_) Staging_->Commit(Replace_);
  }

 private:
  HANDLE Handle_;
  bool Owned_;
  std::unique_ptr<TStaging> Staging_;
  bool Replace_;
};

// A new file beside `target`, named after it, created here alone.
HANDLE CreateBeside(const std::string& target, std::string& path) {
  const std::string folder = FolderOf(target);
  const std::string base = target.substr(folder.size());
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = folder + TemporaryName(".", base,
                                  "." + std::to_string(::GetCurrentProcessId()) + "-" +
                                      std::to_string(counter++) + ".tmp");
    HANDLE handle =
        ::CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) return handle;
  }
  return INVALID_HANDLE_VALUE;
}

// The system's identity of an existing file: its volume and index.
bool IdentityOf(const std::string& name, BY_HANDLE_FILE_INFORMATION& info) {
  HANDLE handle = ::CreateFileW(WidePath(name).c_str(), 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool known = ::GetFileInformationByHandle(handle, &info) != 0;
  ::CloseHandle(handle);
  return known;
}

}  // namespace

void RemovePendingOutput() {
  for (int slot = 0; slot < kPendingSlots; ++slot) {
    if (gHasPending[slot].exchange(false)) ::DeleteFileW(gPending[slot]);
  }
}

bool SameFile(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION first, second;
  return IdentityOf(a, first) && IdentityOf(b, second) &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

bool FileStartsWith(const std::string& name, std::string_view prefix) {
  HANDLE handle =
      ::CreateFileW(WidePath(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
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

bool FileExists(const std::string& name) {
  return ::GetFileAttributesW(WidePath(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

int64_t ModificationTime(const std::string& name) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(WidePath(name).c_str(), GetFileExInfoStandard, &data)) return 0;
  // Hundreds of nanoseconds since 1601.
  const uint64_t ticks =
      (uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
  constexpr uint64_t kTicksTo1970 = 116444736000000000ull;
  return ticks < kTicksTo1970 ? 0 : static_cast<int64_t>((ticks - kTicksTo1970) / 10000000);
}

std::string DocumentsFolder() {
  // The shell's library is loaded here, from the system's folder, rather than
  // at start: it brings the windowing libraries with it, whose loading
  // doubled the time the program took to start. Only dropped catalogs whose
  // own folder will not do ever need it.
  using TGetFolderPath = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);
  HMODULE shell = ::LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (shell == nullptr) return {};
  const auto getFolderPath = reinterpret_cast<TGetFolderPath>(
      reinterpret_cast<void*>(::GetProcAddress(shell, "SHGetFolderPathW")));
  wchar_t path[MAX_PATH];
  const bool found =
      getFolderPath != nullptr && getFolderPath(nullptr, CSIDL_PERSONAL, nullptr, 0, path) == S_OK;
  ::FreeLibrary(shell);
  if (!found) return {};
  std::string folder = Narrow(path);
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  return folder;
}

bool CanCreateFilesIn(const std::string& folder) {
  // A file that is gone when its handle closes: nothing stays behind.
  const std::string probe =
      folder + "cvt2csv-" + std::to_string(::GetCurrentProcessId()) + "-probe.tmp";
  HANDLE handle = ::CreateFileW(WidePath(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(handle);
  return true;
}

bool IsTemporaryFolder(const std::string& folder) {
  wchar_t temporary[MAX_PATH + 1];
  const DWORD n = ::GetTempPathW(MAX_PATH + 1, temporary);
  if (n == 0 || n > MAX_PATH) return false;
  const std::wstring temp = WidePath(Narrow(std::wstring_view(temporary, n)), true);
  const std::wstring here = WidePath(folder.empty() ? "." : folder, true);
  return here.size() >= temp.size() &&
         ::CompareStringOrdinal(here.data(), static_cast<int>(temp.size()), temp.data(),
                                static_cast<int>(temp.size()), TRUE) == CSTR_EQUAL;
}

namespace {

// What a failed open of an existing file concerns, by the system's `code`.
TFileProblem OpenProblem(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return TFileProblem::NotFound;
    case ERROR_ACCESS_DENIED:
      return TFileProblem::AccessDenied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return TFileProblem::InUse;
    default:
      return TFileProblem::Other;
  }
}

// What a failed open of `name` concerns, taken from the failing call's
// `code`: the system refuses a folder as it refuses a file that is denied or
// held, so only then is the name looked at to tell the two apart.
TFileFailure OpenFailure(const std::wstring& name, DWORD code) {
  if (code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION) {
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return {TFileProblem::IsFolder, static_cast<int>(code)};
    }
  }
  return {OpenProblem(code), static_cast<int>(code)};
}

std::unique_ptr<TByteSource> OpenInput(const std::string& name, DWORD share,
                                       TFileFailure& failure) {
  const std::wstring wide = WidePath(name);
  HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    failure = OpenFailure(wide, ::GetLastError());
    return nullptr;
  }
  int64_t size = -1;
  LARGE_INTEGER length;
  if (::GetFileType(handle) == FILE_TYPE_DISK && ::GetFileSizeEx(handle, &length)) {
    size = length.QuadPart;
  }
  return std::make_unique<TWindowsInputFile>(handle, size);
}

}  // namespace

std::unique_ptr<TByteSource> OpenInputFile(const std::string& name, TFileFailure& failure) {
  // No sharing: while the file is open here, no other open of it succeeds.
  return OpenInput(name, 0, failure);
}

std::unique_ptr<TByteSource> OpenInputFile(const std::string& name) {
  TFileFailure failure;
  return OpenInputFile(name, failure);
}

std::unique_ptr<TByteSource> OpenDeletableInput(const std::string& name, TFileFailure& failure) {
  return OpenInput(name, FILE_SHARE_READ | FILE_SHARE_DELETE, failure);
}

namespace {

// What is there under `name`, looked at without standing in anyone's way; a
// device is left open in `device` when one is asked for.
enum class TTarget { Missing, File, Device, Refused };

// Whether a file that is there may take another's place at the end: the
// rename needs every other handle on it to allow deletion, which a program
// that shares reading and writing alone (a database's) does not. An open for
// deletion with every sharing fails then, as the rename would, after all
// the work. False with `failure` saying why.
bool MayBeReplaced(const std::wstring& name, TFileFailure& failure) {
  HANDLE probe =
      ::CreateFileW(name.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) {
    failure = OpenFailure(name, ::GetLastError());
    return false;
  }
  ::CloseHandle(probe);
  return true;
}

// A file that another program holds open without letting others write it,
// or replace it, is refused now, before anything is made, and `failure`
// says why.
TTarget Look(const std::string& name, HANDLE* device, TFileFailure& failure) {
  const std::wstring wide = WidePath(name);
  HANDLE existing = ::CreateFileW(wide.c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (existing == INVALID_HANDLE_VALUE) {
    const DWORD code = ::GetLastError();
    if (code == ERROR_FILE_NOT_FOUND) return TTarget::Missing;
    failure = OpenFailure(wide, code);
    // A path through a folder that is not there.
    if (failure.Problem == TFileProblem::NotFound) failure.Problem = TFileProblem::NoFolder;
    return TTarget::Refused;
  }
  const bool disk = ::GetFileType(existing) == FILE_TYPE_DISK;
  if (disk) {
    ::CloseHandle(existing);
    return MayBeReplaced(wide, failure) ? TTarget::File : TTarget::Refused;
  }
  if (device != nullptr) {
    *device = existing;
  } else {
    ::CloseHandle(existing);
  }
  return TTarget::Device;
}

std::unique_ptr<TStaging> Stage(const std::string& target, HANDLE& handle, TFileFailure& failure) {
  std::string temporary;
  // Made and known to an interruption at once: one between would leave it.
  TInterruptsDeferred registering;
  handle = CreateBeside(target, temporary);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = ::GetLastError();
    failure = {code == ERROR_ACCESS_DENIED || code == ERROR_WRITE_PROTECT
                   ? TFileProblem::FolderRefused
               : code == ERROR_PATH_NOT_FOUND || code == ERROR_INVALID_NAME ? TFileProblem::NoFolder
                                                                            : TFileProblem::Other,
               static_cast<int>(code)};
    return nullptr;
  }
  return std::make_unique<TStaging>(temporary, target);
}

}  // namespace

std::unique_ptr<TOutputFile> CreateOutputFile(const std::string& name, bool replace,
                                              TFileFailure& failure) {
  HANDLE handle = INVALID_HANDLE_VALUE;
  switch (Look(name, &handle, failure)) {
    case TTarget::Refused:
      return nullptr;
    case TTarget::Device:
      return std::make_unique<TWindowsOutputFile>(handle, true);
    case TTarget::Missing:
    case TTarget::File:
      break;
  }
  std::unique_ptr<TStaging> staging = Stage(name, handle, failure);
  if (!staging) return nullptr;
  return std::make_unique<TWindowsOutputFile>(handle, true, std::move(staging), replace);
}

std::unique_ptr<TOutputFile> CreateOutputFile(const std::string& name, bool replace) {
  TFileFailure failure;
  return CreateOutputFile(name, replace, failure);
}

std::unique_ptr<TStagedFile> StageFile(const std::string& name, bool replace,
                                       TFileFailure& failure) {
  const TTarget target = Look(name, nullptr, failure);
  if (target == TTarget::Refused) return nullptr;
  if (target == TTarget::Device) {
    failure = {TFileProblem::NotRegular, 0};
    return nullptr;
  }
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::unique_ptr<TStaging> staging = Stage(name, handle, failure);
  if (!staging) return nullptr;
  ::CloseHandle(handle);
  // The library takes names in UTF-8 and opens them with the wide functions:
  // absolute and marked as long paths, they may be of any length.
  const std::wstring path = WidePath(staging->Temporary(), true);
  const std::wstring folder = path.substr(0, path.find_last_of(L'\\'));
  return std::make_unique<TStagedFileOf<TStaging>>(std::move(staging), Narrow(path), Narrow(folder),
                                                   replace);
}

std::unique_ptr<TStagedFile> StageFile(const std::string& name, bool replace) {
  TFileFailure failure;
  return StageFile(name, replace, failure);
}

std::unique_ptr<TOutputFile> StandardOutput() {
  return std::make_unique<TWindowsOutputFile>(::GetStdHandle(STD_OUTPUT_HANDLE), false);
}

}  // namespace platform
