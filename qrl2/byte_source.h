// Where the loader takes its bytes from: a file, or memory in tests and the fuzzer.
#ifndef CVT2CSV_QRL2_BYTE_SOURCE_H_
#define CVT2CSV_QRL2_BYTE_SOURCE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/platform.h"

namespace qrl2 {

class TByteSource {
 public:
  virtual ~TByteSource() = default;
  // Copies up to `size` bytes and returns how many; 0 only at the end.
  // May throw platform::TIoError.
  virtual size_t Read(char* dst, size_t size) = 0;
  // Bytes not yet read, or -1 when that is not known in advance.
  virtual int64_t Remaining() const = 0;
};

class TMemorySource : public TByteSource {
 public:
  explicit TMemorySource(std::string_view data) : Data_(data) {}
  size_t Read(char* dst, size_t size) override;
  int64_t Remaining() const override { return static_cast<int64_t>(Data_.size()); }

 private:
  std::string_view Data_;
};

class TFileSource : public TByteSource {
 public:
  explicit TFileSource(platform::TInputFile& file) : File_(file) {}
  size_t Read(char* dst, size_t size) override;
  int64_t Remaining() const override;

 private:
  platform::TInputFile& File_;
  int64_t Consumed_ = 0;
};

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_BYTE_SOURCE_H_
