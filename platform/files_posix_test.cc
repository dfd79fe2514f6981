/*
 * Makes real writes and commits fail and checks the exact text of the TIoError thrown. A table
 * pairs each failing action with its text; one loop clears the target, runs the action and
 * compares.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/files.h"
#include "platform/testing/temp_dir.h"

namespace platform {
namespace {

// What the user reads when the system refuses a write or a rename.
TEST(Files, FailuresNameTheirCause) {
  testing::TScopedTempDir temp;
  const std::string target = (temp.Path() / "out.xlsx").string();
  const struct {
    const char* What;
    std::function<void()> Fail;
    const char* Text;
  } cases[] = {
      {"a full disk",
       [] {
         // A device is opened directly, not staged, so Write() itself fails: ENOSPC, 28.
         auto full = CreateOutputFile("/dev/full");
         ASSERT_NE(full, nullptr);
         full->Write("x", 1);
       },
       "I/O error 28"},
      {"a folder took the name meanwhile",
       [&] {
         auto staged = StageFile(target);
         ASSERT_NE(staged, nullptr);
         // Made only after staging, since StageFile() returns null for a folder; rename() then
         // gives EISDIR, 21.
         std::filesystem::create_directories(target + "/inside");
         staged->Commit();
       },
       "I/O error 21"},
      {"the staged file was removed meanwhile",
       [&] {
         auto staged = StageFile(target);
         ASSERT_NE(staged, nullptr);
         std::filesystem::remove(staged->Path());
         staged->Commit();
       },
       "File not found"},
      {"a file took the name meanwhile, without replacing",
       [&] {
         auto staged = StageFile(target, false);
         ASSERT_NE(staged, nullptr);
         // Without replacing, Commit() uses link(), which gives EEXIST, 17; rename() would
         // succeed.
         std::ofstream(target) << "earlier";
         staged->Commit();
       },
       "I/O error 17"},
  };
  for (const auto& c : cases) {
    // A folder left by an earlier case would make StageFile() return null.
    std::filesystem::remove_all(target);
    try {
      c.Fail();
      ADD_FAILURE() << c.What << ": no failure";
    } catch (const TIoError& failure) {
      EXPECT_STREQ(failure.what(), c.Text) << c.What;
    }
  }
}

}  // namespace
}  // namespace platform
