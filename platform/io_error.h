// A failed write or close of an output, or a failed read of an open input.
#ifndef CVT2CSV_PLATFORM_IO_ERROR_H_
#define CVT2CSV_PLATFORM_IO_ERROR_H_

#include <stdexcept>
#include <string>

namespace platform {

// what() is the one-line text shown to the user, such as "I/O error 28";
// Code() the system's error number (errno, or the Windows error code), 0
// when the failure came without one (a library's own).
class TIoError : public std::runtime_error {
 public:
  explicit TIoError(int code);
  explicit TIoError(const std::string& text, int code = 0)
      : std::runtime_error(text), Code_(code) {}
  int Code() const { return Code_; }

 private:
  int Code_;
};

// The user-facing text for a failure with this system's error code: a few
// common causes in words, any other as "I/O error " and the number.
std::string IoErrorText(int code);

inline TIoError::TIoError(int code) : std::runtime_error(IoErrorText(code)), Code_(code) {}

[[noreturn]] inline void ThrowIoError(int code) { throw TIoError(code); }
// The system's numbers for a full disk, which a library may report without
// it, and for a device's failure that left no number of its own.
int DiskFullCode();
int DeviceFailureCode();

// The system's error number of a library's call that reports a failure
// without it: made just before the call, which it clears the thread's
// numbers for, and asked just after it returns. Code() gives what the C
// runtime, or else the system, set meanwhile, and the system's general I/O
// failure when neither did.
class TLibraryCall {
 public:
  TLibraryCall();
  int Code() const;
};

}  // namespace platform

#endif  // CVT2CSV_PLATFORM_IO_ERROR_H_
