#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/files.h"
#include "platform/testing/temp_dir.h"

namespace platform {
namespace {

// What the user reads when the system refuses a rename.
TEST(Files, FailuresNameTheirCause) {
  testing::TScopedTempDir temp;
  const std::string target = (temp.Path() / "out.xlsx").string();
  {
    auto staged = StageFile(target, false);
    ASSERT_NE(staged, nullptr);
    std::ofstream(target) << "earlier";
    try {
      staged->Commit();
      ADD_FAILURE() << "a file that appeared meanwhile was replaced";
    } catch (const TIoError& failure) {
      EXPECT_STREQ(failure.what(), "I/O error 183");
    }
  }
  std::filesystem::remove(target);
  {
    auto staged = StageFile(target);
    ASSERT_NE(staged, nullptr);
    std::filesystem::remove(staged->Path());
    try {
      staged->Commit();
      ADD_FAILURE() << "a removed file was committed";
    } catch (const TIoError& failure) {
      EXPECT_STREQ(failure.what(), "File not found");
    }
  }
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

// A program that shares reading and writing but not deletion, as a database
// library does, stands in the way of the final rename: that is found before
// anything is made, and said to be the other program's doing.
TEST(Sharing, AnOutputHeldWithoutLeaveToReplaceItIsRefusedFirst) {
  testing::TScopedTempDir temp;
  const std::string path = (temp.Path() / "held.sqlite").string();
  std::ofstream(path) << "earlier";
  HANDLE held = ::CreateFileW(temp.Path().wstring().append(L"\\held.sqlite").c_str(),
                              GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  TFileFailure failure;
  EXPECT_EQ(CreateOutputFile(path, true, failure), nullptr);
  EXPECT_EQ(failure.Problem, TFileProblem::InUse);
  failure = {};
  EXPECT_EQ(StageFile(path, true, failure), nullptr);
  EXPECT_EQ(failure.Problem, TFileProblem::InUse);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()),
                          std::filesystem::directory_iterator()),
            1);
  ::CloseHandle(held);
  // Once it lets go, or while it shares deletion too, the file is replaced.
  held = ::CreateFileW(temp.Path().wstring().append(L"\\held.sqlite").c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  auto staged = StageFile(path, true, failure);
  ASSERT_NE(staged, nullptr);
  ::CloseHandle(held);
  auto output = CreateOutputFile(path, true, failure);
  ASSERT_NE(output, nullptr);
  output->Write("new", 3);
  output->Close();
  std::ifstream replaced(path, std::ios::binary);
  std::string bytes;
  replaced >> bytes;
  EXPECT_EQ(bytes, "new");
}

// A replaced file keeps what it had beside its bytes, such as being hidden.
TEST(Files, AReplacedFileKeepsItsAttributes) {
  testing::TScopedTempDir temp;
  const std::string path = (temp.Path() / "hidden.csv").string();
  std::ofstream(path) << "earlier";
  ASSERT_TRUE(::SetFileAttributesW(temp.Path().wstring().append(L"\\hidden.csv").c_str(),
                                   FILE_ATTRIBUTE_HIDDEN));
  auto output = CreateOutputFile(path);
  ASSERT_NE(output, nullptr);
  output->Write("new", 3);
  output->Close();
  const DWORD attributes =
      ::GetFileAttributesW(temp.Path().wstring().append(L"\\hidden.csv").c_str());
  EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
  std::ifstream replaced(path, std::ios::binary);
  std::string bytes;
  replaced >> bytes;
  EXPECT_EQ(bytes, "new");
}

}  // namespace
}  // namespace platform
