/*
 * Sends some 6.9 million bytes through a text file into a string, once to compare every byte and
 * order, then with writes that fail from a given one on.
 */
#include "util/text_file.h"

#include <gtest/gtest.h>

#include <string>

#include "util/testing/memory_output.h"

namespace util {
namespace {

using util::testing::TMemoryOutput;

// Several buffers' worth of small writes and one piece larger than the
// buffer; returns what was written, in order.
std::string WriteMixture(TTextFile& file) {
  std::string expected;
  for (int i = 0; i < 300000; ++i) {
    const std::string line = "line " + std::to_string(i);
    file.Write(line);
    file.EndLine();
    expected += line + "\r\n";
    // 3 MiB is twelve times the buffer, so this piece goes past it, between lines that would show
    // a wrong order.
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
  // The lines before the big piece fill about seven buffers, so each of these failures falls on a
  // buffer of small lines.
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
