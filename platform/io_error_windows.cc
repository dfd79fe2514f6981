#include <windows.h>

#include <cerrno>

#include "platform/io_error.h"

namespace platform {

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

int DiskFullCode() { return ERROR_DISK_FULL; }

int DeviceFailureCode() { return ERROR_GEN_FAILURE; }

TLibraryCall::TLibraryCall() {
  errno = 0;
  ::SetLastError(0);
}

int TLibraryCall::Code() const {
  // The C runtime's own numbers, in the system's where they have one.
  switch (errno) {
    case 0:
      break;
    case ENOSPC:
      return ERROR_DISK_FULL;
    case EACCES:
      return ERROR_ACCESS_DENIED;
    case ENOENT:
      return ERROR_PATH_NOT_FOUND;
    case EMFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case EIO:
      return ERROR_GEN_FAILURE;
    default:
      // No system number: one that IoErrorText shows as the runtime's.
      return errno;
  }
  const DWORD code = ::GetLastError();
  return code != 0 ? static_cast<int>(code) : ERROR_GEN_FAILURE;
}

}  // namespace platform
