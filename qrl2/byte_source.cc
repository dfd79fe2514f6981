#include "qrl2/byte_source.h"

#include <algorithm>
#include <cstring>

namespace qrl2 {
namespace {
constexpr size_t kBlockSize = 1 << 20;
}

size_t TMemorySource::Read(char* dst, size_t size) {
  size_t n = std::min(size, Data_.size());
  if (n > 0) std::memcpy(dst, Data_.data(), n);
  Data_.remove_prefix(n);
  return n;
}

TFileSource::TFileSource(platform::TInputFile& file) : File_(file), Buffer_(kBlockSize, '\0') {}

size_t TFileSource::Read(char* dst, size_t size) {
  size_t done = 0;
  while (done < size) {
    if (Begin_ == End_) {
      Begin_ = 0;
      End_ = File_.Read(Buffer_.data(), Buffer_.size());
      if (End_ == 0) break;
    }
    size_t n = std::min(size - done, End_ - Begin_);
    std::memcpy(dst + done, Buffer_.data() + Begin_, n);
    Begin_ += n;
    done += n;
  }
  Consumed_ += static_cast<int64_t>(done);
  return done;
}

int64_t TFileSource::Remaining() const {
  int64_t size = File_.Size();
  if (size < 0) return -1;
  return std::max<int64_t>(0, size - Consumed_);
}

}  // namespace qrl2
