// Writing to a file descriptor, for the POSIX implementations only.
#ifndef CVT2CSV_PLATFORM_DESCRIPTOR_POSIX_H_
#define CVT2CSV_PLATFORM_DESCRIPTOR_POSIX_H_

#include <cstddef>

namespace platform {

// Writes all bytes, retrying after signals and partial writes; throws TIoError.
void WriteAll(int fd, const char* data, size_t size);

}  // namespace platform

#endif  // CVT2CSV_PLATFORM_DESCRIPTOR_POSIX_H_
