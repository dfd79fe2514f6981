/*
 * Checks the grouping on both sides of the first comma and with two commas.
 */
#include "util/thousands.h"

#include <gtest/gtest.h>

namespace util {
namespace {

TEST(Thousands, GroupsDigitsForAMessage) {
  EXPECT_EQ(Thousands(0), "0");
  EXPECT_EQ(Thousands(999), "999");
  EXPECT_EQ(Thousands(1000), "1,000");
  EXPECT_EQ(Thousands(1048576), "1,048,576");
}

}  // namespace
}  // namespace util
