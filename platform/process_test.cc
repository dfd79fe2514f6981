// What every system's implementation must do alike.
#include "platform/process.h"

#include <gtest/gtest.h>

#include <thread>

namespace platform {
namespace {

TEST(Platform, CountsTheProcessorsItMayUse) {
  const unsigned usable = UsableProcessors();
  EXPECT_GE(usable, 1u);
  if (std::thread::hardware_concurrency() > 0) {
    EXPECT_LE(usable, std::thread::hardware_concurrency());
  }
}

}  // namespace
}  // namespace platform
