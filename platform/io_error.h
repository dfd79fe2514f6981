// A failed write or close of an output, or a failed read of an open input.
#ifndef CVT2CSV_PLATFORM_IO_ERROR_H_
#define CVT2CSV_PLATFORM_IO_ERROR_H_

#include <stdexcept>
#include <string>

namespace platform {

// what() is the one-line text shown to the user, such as "I/O error 28".
class TIoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The user-facing text for a failure with this system's error code: a few
// common causes in words, any other as "I/O error " and the number.
std::string IoErrorText(int code);

[[noreturn]] inline void ThrowIoError(int code) { throw TIoError(IoErrorText(code)); }
// The text for a full disk, which a library may report without the system's code.
std::string DiskFullText();

// For a library's calls, which report a failure without its cause: forgets
// the last failure of a system or C runtime call on this thread, and gives
// the user's text for the one since, "I/O error 5" when none is known.
void ClearLastFailure();
std::string LastFailureText();

}  // namespace platform

#endif  // CVT2CSV_PLATFORM_IO_ERROR_H_
