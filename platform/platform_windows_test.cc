#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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

// The input is held alone; an output that another program holds is refused
// before anything is made, and the earlier file stays readable until the
// new one is whole.
TEST(Sharing, InputIsHeldAloneAndOutputReplacesItsFileWhole) {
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
    output->Write("new", 3);
    std::ifstream earlier(path, std::ios::binary);
    std::string bytes;
    earlier >> bytes;
    EXPECT_EQ(bytes, "QRL");
    earlier.close();
    output->Close();
  }
  std::ifstream replaced(path, std::ios::binary);
  std::string bytes;
  replaced >> bytes;
  EXPECT_EQ(bytes, "new");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace
}  // namespace platform
