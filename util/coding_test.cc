#include "util/coding.h"

#include <gtest/gtest.h>

namespace util {
namespace {

TEST(Coding, DecodesBothByteOrders) {
  const unsigned char bytes[] = {0x01, 0x02, 0xFE, 0xFF};
  unsigned char encoded[4];
  EncodeFixed32LE(encoded, 0xFFFE0201u);
  EXPECT_EQ(std::memcmp(encoded, bytes, 4), 0);
  EXPECT_EQ(DecodeFixed16LE(bytes), 0x0201);
  EXPECT_EQ(DecodeFixed16BE(bytes), 0x0102);
  EXPECT_EQ(DecodeFixed32LE(bytes), 0xFFFE0201u);
  EXPECT_EQ(DecodeFixed32BE(bytes), 0x0102FEFFu);
  // A word stored whole lies in memory as the bytes stored one by one would.
  const uint32_t word = AsLittleEndian32(0xFFFE0201u);
  EXPECT_EQ(std::memcmp(&word, bytes, 4), 0);
  EXPECT_EQ(AsLittleEndian32(word), 0xFFFE0201u);
}

TEST(Coding, DecodesShortRunsOfEveryLength) {
  const unsigned char bytes[] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99};
  uint64_t expected = 0;
  for (size_t size = 0; size <= 8; ++size) {
    if (size > 0) expected |= uint64_t{bytes[size - 1]} << (8 * (size - 1));
    EXPECT_EQ(DecodeShortLE(bytes, size), expected) << size;
  }
}

TEST(Coding, FindsTheLowestZeroByteOfAWord) {
  const unsigned char bytes[] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
  EXPECT_EQ(DecodeFixed64LE(bytes), 0x8877665544332211u);
  EXPECT_EQ(ZeroBytes(0x8877665544332211), 0u);
  EXPECT_EQ(ZeroBytes(0x0000000000000000), kEveryByte << 7);
  // A borrow may mark the 0x01 above a zero byte, never a byte below it.
  EXPECT_EQ(ZeroBytes(0x0100010101010101), 0x8080000000000000u);
  EXPECT_EQ(ZeroBytes(0xFFFFFFFFFFFF00FF), 0x8000u);
  EXPECT_EQ(FirstZeroByte(0x8877665544332211), 8u);
  EXPECT_EQ(FirstZeroByte(0x0100010101010100), 0u);
  EXPECT_EQ(FirstZeroByte(0x0100010101010101), 6u);
  EXPECT_EQ(FirstZeroByte(0x00FFFFFFFFFFFFFF), 7u);
}

}  // namespace
}  // namespace util
