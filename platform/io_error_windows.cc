/*
 * Maps Win32 error codes to the user's texts. A library's failure may show in errno or in the
 * system's last error, so both are cleared beforehand and errno is consulted first.
 */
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

void ClearLastFailure() {
  errno = 0;
  ::SetLastError(0);
}

std::string DiskFullText() { return IoErrorText(ERROR_DISK_FULL); }

std::string LastFailureText() {
  // The C runtime's own numbers, in the system's where they have one.
  switch (errno) {
    case 0:
      break;
    case ENOSPC:
      return IoErrorText(ERROR_DISK_FULL);
    case EACCES:
      return IoErrorText(ERROR_ACCESS_DENIED);
    // The text is then "Invalid filename", not "File not found".
    case ENOENT:
      return IoErrorText(ERROR_PATH_NOT_FOUND);
    default:
      // IoErrorText would take the number for a Win32 code: EIO is 5, which there is
      // ERROR_ACCESS_DENIED.
      return "I/O error " + std::to_string(errno);
  }
  const DWORD code = ::GetLastError();
  return IoErrorText(code != 0 ? static_cast<int>(code) : ERROR_GEN_FAILURE);
}

}  // namespace platform
