#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/platform.h"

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
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("cvt2csv_sharing_" + std::to_string(std::random_device()())))
                               .string();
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
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace platform
