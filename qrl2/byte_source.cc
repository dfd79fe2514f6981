/*
 * Serves bytes from memory or a file and tells how many are left: the memory source shortens its
 * view with each read, the file source subtracts a running count from the file's size.
 */
#include "qrl2/byte_source.h"

#include <algorithm>
#include <cstring>

namespace qrl2 {
size_t TMemorySource::Read(char* dst, size_t size) {
  size_t n = std::min(size, Data_.size());
  if (n > 0) std::memcpy(dst, Data_.data(), n);
  Data_.remove_prefix(n);
  return n;
}

size_t TFileSource::Read(char* dst, size_t size) {
  size_t n = File_.Read(dst, size);
  Consumed_ += static_cast<int64_t>(n);
  return n;
}

int64_t TFileSource::Remaining() const {
  int64_t size = File_.Size();
  if (size < 0) return -1;
  // A file that shrinks below what was read has 0 left, since -1 means unknown.
  return std::max<int64_t>(0, size - Consumed_);
}

}  // namespace qrl2
