#include "qrl2/load/reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qrl2/testing/file_builder.h"
#include "util/memory_source.h"

namespace qrl2 {
namespace {

// Texts around every size the reader treats apart: the 16 bytes looked at in
// two words, the buffer sizes below, and one longer than most buffers.
std::vector<std::string> Texts() {
  std::vector<std::string> texts;
  for (size_t length : std::vector<size_t>{0, 1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 100}) {
    std::string text;
    for (size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
    texts.push_back(text);
  }
  texts.push_back(std::string("ab\0cd", 5));  // Ends at its first zero byte.
  return texts;
}

std::string Stream(const std::vector<std::string>& texts) {
  testing::TFileBuilder file;
  for (const std::string& text : texts) file.String(text).Word(0xBEEF);
  return file.Bytes();
}

// The flag 1 means little-endian numbers and any other big-endian, on any host.
TEST(TQrl2Reader, NumbersFollowTheFilesByteOrder) {
  const std::string bytes("\x01\x02\x01\x02\x03\x84", 6);
  const struct {
    uint8_t Flag;
    uint16_t Word;
    int32_t Long;
  } cases[] = {{1, 0x0201, static_cast<int32_t>(0x84030201u)},
               {0, 0x0102, 0x01020384},
               {7, 0x0102, 0x01020384}};
  for (const auto& c : cases) {
    util::TMemorySource source(bytes);
    TQrl2Reader in(source, 8);
    in.SetByteOrder(c.Flag);
    EXPECT_EQ(in.ReadWord(), c.Word) << int{c.Flag};
    EXPECT_EQ(in.ReadLong(), c.Long) << int{c.Flag};
  }
}

// Buffers of the smallest size and of sizes around the texts' own, and one
// larger than the input, with the source handing out pieces of several sizes,
// so that lengths, numbers and texts are split at every place.
TEST(TQrl2Reader, ReadsAcrossEveryRefillBoundary) {
  const std::vector<std::string> texts = Texts();
  const std::string bytes = Stream(texts);
  for (size_t buffer : std::vector<size_t>{8, 9, 15, 16, 17, 20, 33, 64, 1 << 20}) {
    for (size_t piece : {size_t{1}, size_t{3}, size_t{7}, SIZE_MAX}) {
      util::TMemorySource source(bytes, piece);
      TQrl2Reader in(source, buffer);
      for (const std::string& text : texts) {
        ASSERT_EQ(in.ReadString(), text.substr(0, text.find('\0')))
            << "buffer " << buffer << ", piece " << piece << ", length " << text.size();
        ASSERT_EQ(in.ReadWord(), 0xBEEF) << "buffer " << buffer << ", piece " << piece;
      }
      EXPECT_EQ(in.Error(), TErrorCause::None);
      EXPECT_EQ(in.ReadByte(), 0);  // Past the last byte.
      EXPECT_EQ(in.Error(), TErrorCause::EndOfFile);
    }
  }
}

// Cut anywhere, the stream reads back whole up to the cut and then fails for good.
TEST(TQrl2Reader, EveryCutEndsInEndOfFile) {
  const std::vector<std::string> texts = Texts();
  const std::string bytes = Stream(texts);
  for (size_t buffer : std::vector<size_t>{8, 16, 64}) {
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
      const std::string head = bytes.substr(0, cut);
      util::TMemorySource source(head, 5);
      TQrl2Reader in(source, buffer);
      size_t whole = 0;
      for (const std::string& text : texts) {
        const std::string read(in.ReadString());  // A copy: the next read may refill.
        const uint16_t word = in.ReadWord();
        if (in.Error() != TErrorCause::None) break;
        ASSERT_EQ(read, text.substr(0, text.find('\0')));
        ASSERT_EQ(word, 0xBEEF);
        ++whole;
      }
      ASSERT_LT(whole, texts.size()) << "cut " << cut;
      ASSERT_EQ(in.Error(), TErrorCause::EndOfFile) << "cut " << cut;
      ASSERT_EQ(in.ReadString(), "");
    }
  }
}

TEST(TQrl2Reader, RefusesNegativeLengthsAndCountsBeyondTheInput) {
  const std::string negative = testing::TFileBuilder().StringWithLength(-1, "abc").Bytes();
  util::TMemorySource source(negative);
  TQrl2Reader in(source, 64);
  EXPECT_EQ(in.ReadString(), "");
  EXPECT_EQ(in.Error(), TErrorCause::BadStringLength);

  const std::string twelve(12, 'x');
  util::TMemorySource small(twelve);
  TQrl2Reader counted(small, 8);
  EXPECT_TRUE(counted.CanHold(3, 4));
  EXPECT_TRUE(counted.CanHold(0, 4));
  EXPECT_FALSE(counted.CanHold(4, 4));
  EXPECT_EQ(counted.Error(), TErrorCause::EndOfFile);
}

}  // namespace
}  // namespace qrl2
