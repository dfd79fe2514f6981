/*
 * Repeats write() on what is left: a short count moves the start forward, EINTR changes nothing,
 * and size zero makes no call.
 */
#include "platform/descriptor_posix.h"

#include <errno.h>
#include <unistd.h>

#include "platform/io_error.h"

namespace platform {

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

}  // namespace platform
