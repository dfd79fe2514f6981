#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/platform.h"
#include "platform/testing/temp_dir.h"

namespace platform {
namespace {

TEST(IoErrorText, NamesTheCommonCodes) {
  const struct {
    int Code;
    const char* Text;
  } cases[] = {{2, "File not found"},     {3, "Invalid filename"}, {4, "Too many open files"},
               {5, "File access denied"}, {112, "I/O error 112"},  {32, "I/O error 32"}};
  for (const auto& c : cases) EXPECT_EQ(IoErrorText(c.Code), c.Text) << c.Code;
}

TEST(Sharing, InputIsHeldAloneAndOutputMayBeRead) {
  testing::TScopedTempDir temp;
  const std::string path = (temp.Path() / "shared").string();
  {
    std::ofstream out(path, std::ios::binary);
    out << "QRL";
  }
  {
    auto input = OpenInputFile(path);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(OpenInputFile(path), nullptr);
    EXPECT_EQ(CreateOutputFile(path), nullptr);
    EXPECT_FALSE(std::ifstream(path).is_open());
  }
  {
    auto output = CreateOutputFile(path);
    ASSERT_NE(output, nullptr);
    EXPECT_TRUE(std::ifstream(path).is_open());
    EXPECT_EQ(CreateOutputFile(path), nullptr);
    output->Close();
  }
}

}  // namespace
}  // namespace platform
