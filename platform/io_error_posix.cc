/*
 * Turns errno values into the user's text, and learns a library call's errno by clearing it before
 * and reading it after.
 */
#include <errno.h>

#include <string>

#include "platform/io_error.h"

namespace platform {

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
      // ENOSPC, 28 on Linux, gives "I/O error 28".
      return "I/O error " + std::to_string(code);
  }
}

int DiskFullCode() { return ENOSPC; }

int DeviceFailureCode() { return EIO; }

// Successful calls need not reset errno, so an older failure's number would otherwise be taken for
// this call's.
TLibraryCall::TLibraryCall() { errno = 0; }

int TLibraryCall::Code() const { return errno != 0 ? errno : EIO; }

}  // namespace platform
