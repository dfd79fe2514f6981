// An output for tests that keeps what is written in a string.
#ifndef CVT2CSV_UTIL_TESTING_MEMORY_OUTPUT_H_
#define CVT2CSV_UTIL_TESTING_MEMORY_OUTPUT_H_

#include <cstddef>
#include <string>

#include "platform/files.h"

namespace util::testing {

// Keeps what is written in `bytes`; fails every write from the `failAt`-th on.
class TMemoryOutput : public platform::TOutputFile {
 public:
  TMemoryOutput(std::string& bytes, int failAt) : Bytes_(bytes), FailAt_(failAt) {}
  void Write(const char* data, size_t size) override {
    if (++Writes_ >= FailAt_) throw platform::TIoError("I/O error 28");
    Bytes_.append(data, size);
  }
  void Close() override {}

 private:
  std::string& Bytes_;
  int FailAt_;
  int Writes_ = 0;
};

}  // namespace util::testing

#endif  // CVT2CSV_UTIL_TESTING_MEMORY_OUTPUT_H_
