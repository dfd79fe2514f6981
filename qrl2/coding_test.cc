/*
 * Checks the decoders on four different bytes, so that a swapped order shows, and the host's order
 * against the first byte of a stored 1.
 */
#include "qrl2/coding.h"

#include <gtest/gtest.h>

namespace qrl2 {
namespace {

TEST(Coding, DecodesBothByteOrders) {
  const unsigned char bytes[] = {0x01, 0x02, 0xFE, 0xFF};
  EXPECT_EQ(DecodeFixed16LE(bytes), 0x0201);
  EXPECT_EQ(DecodeFixed16BE(bytes), 0x0102);
  EXPECT_EQ(DecodeFixed32LE(bytes), 0xFFFE0201u);
  EXPECT_EQ(DecodeFixed32BE(bytes), 0x0102FEFFu);
}

TEST(Coding, HostOrderMatchesMemory) {
  const uint32_t value = 1;
  unsigned char first;
  std::memcpy(&first, &value, 1);
  EXPECT_EQ(HostIsLittleEndian(), first == 1);
}

}  // namespace
}  // namespace qrl2
