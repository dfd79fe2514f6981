// Bytes in memory as a byte source: those a rescue holds, and the tests'
// and the fuzzers'.
#ifndef CVT2CSV_UTIL_MEMORY_SOURCE_H_
#define CVT2CSV_UTIL_MEMORY_SOURCE_H_

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/files.h"

namespace util {

// Hands out the bytes of `data`, which must outlive it, in pieces of at most
// `piece` bytes, so that tests can make a reader refill at any place.
class TMemorySource : public platform::TByteSource {
 public:
  explicit TMemorySource(std::string_view data, size_t piece = SIZE_MAX)
      : Data_(data), Piece_(piece) {}

  size_t Read(char* dst, size_t size) override {
    const size_t n = std::min({size, Piece_, Data_.size()});
    if (n > 0) std::memcpy(dst, Data_.data(), n);
    Data_.remove_prefix(n);
    return n;
  }
  int64_t Remaining() const override { return static_cast<int64_t>(Data_.size()); }

 private:
  std::string_view Data_;
  size_t Piece_;
};

}  // namespace util

#endif  // CVT2CSV_UTIL_MEMORY_SOURCE_H_
