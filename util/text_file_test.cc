#include "util/text_file.h"

#include <gtest/gtest.h>

#include <string>

namespace util {
namespace {

// Keeps what is written; fails every write from the `failAt`-th on.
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

// Several buffers' worth of small writes and one piece larger than the
// buffer; returns what was written, in order.
std::string WriteMixture(TTextFile& file) {
  std::string expected;
  for (int i = 0; i < 300000; ++i) {
    const std::string line = "line " + std::to_string(i);
    file.Write(line);
    file.EndLine();
    expected += line + "\r\n";
    if (i == 150000) {
      const std::string big(3 << 20, 'x');
      file.Write(big);
      expected += big;
    }
  }
  return expected;
}

TEST(TTextFile, WritesEveryByteInOrderAcrossBuffers) {
  std::string written;
  TTextFile file(std::make_unique<TMemoryOutput>(written, 1 << 30));
  const std::string expected = WriteMixture(file);
  file.Close();
  EXPECT_EQ(written.size(), expected.size());
  EXPECT_TRUE(written == expected);
}

TEST(TTextFile, ReportsAFailedWriteFromALaterCall) {
  for (int failAt : {1, 2, 5}) {
    std::string written;
    TTextFile file(std::make_unique<TMemoryOutput>(written, failAt));
    EXPECT_THROW(
        {
          WriteMixture(file);
          file.Close();
        },
        platform::TIoError)
        << failAt;
  }
}

}  // namespace
}  // namespace util
