/*
 * Checks that IoErrorText gives related errno values one shared wording, and falls back to the
 * bare number for ENOSPC and EIO.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/platform.h"

namespace platform {
namespace {

TEST(IoErrorText, NamesCausesNotNumbers) {
  const struct {
    int Code;
    const char* Text;
  } cases[] = {
      {ENOENT, "File not found"},         {ENOTDIR, "Invalid filename"},
      {ENAMETOOLONG, "Invalid filename"}, {EMFILE, "Too many open files"},
      {ENFILE, "Too many open files"},    {EACCES, "File access denied"},
      {EPERM, "File access denied"},      {EROFS, "File access denied"},
      {ENOSPC, "I/O error 28"},           {EIO, "I/O error 5"},
  };
  // The streamed code tells which row failed, since all rows share this one assertion.
  for (const auto& c : cases) EXPECT_EQ(IoErrorText(c.Code), c.Text) << c.Code;
}

}  // namespace
}  // namespace platform
