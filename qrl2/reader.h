// Takes the numbers and strings of a database file from a byte source, in the
// file's byte order, through a buffer of large blocks. Every count and length
// is checked against what is left, so nothing is read, or allocated, beyond
// what the file holds. After the first failure every read gives zero or empty
// and Error() tells why.
#ifndef CVT2CSV_QRL2_READER_H_
#define CVT2CSV_QRL2_READER_H_

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "qrl2/byte_source.h"
#include "qrl2/coding.h"

namespace qrl2 {

// True when `flag` is the host's order taken as a number: 1 little-endian, 0 big-endian.
bool SameByteOrder(uint8_t flag);

class TQrl2Reader {
 public:
  enum class TError { None, EndOfFile, BadStringLength };

  explicit TQrl2Reader(TByteSource& source);

  // The next `size` bytes, at most the buffer's capacity, valid until the next read;
  // null at the end of the input.
  const unsigned char* Take(size_t size) {
    if (Error_ == TError::None && End_ - Begin_ >= size) {
      const char* bytes = Buffer_.get() + Begin_;
      Begin_ += size;
      return reinterpret_cast<const unsigned char*>(bytes);
    }
    return TakeAfterFill(size);
  }
  uint8_t ReadByte();
  // Sets the order of the later numbers from the head's byte-order flag.
  void SetByteOrder(uint8_t flag) { Swapped_ = !SameByteOrder(flag); }
  uint16_t ReadWord() { return Swapped_ ? ReadWordSwapped() : ReadWordAsIs(); }
  int32_t ReadLong() { return Swapped_ ? ReadLongSwapped() : ReadLongAsIs(); }
  uint16_t ReadWordSwapped();
  int32_t ReadLongSwapped();

  // Reads one string: its text up to the first zero byte, valid until the next read.
  std::string_view ReadString() {
    // The common case: the length and the whole text are in the buffer already.
    if (Error_ == TError::None && End_ - Begin_ >= 4) {
      const unsigned char* b = reinterpret_cast<const unsigned char*>(Buffer_.get()) + Begin_;
      const uint32_t length = LengthsLowFirst_ ? DecodeFixed32LE(b) : DecodeFixed32BE(b);
      if (length <= End_ - Begin_ - 4) {
        Begin_ += 4 + length;
        return UpToZero(reinterpret_cast<const char*>(b + 4), length);
      }
    }
    return ReadStringAfterFill();
  }
  // Reads the first string of the file and, for a big-endian file, settles the
  // order of every string length: high byte first, unless only the other order fits.
  std::string_view ReadFirstString();

  // Whether `count` items of at least `itemSize` bytes each can still be in the input.
  bool CanHold(int64_t count, int64_t itemSize);
  TError Error() const { return Error_; }

 private:
  static std::string_view UpToZero(const char* text, size_t length) {
    if (length > 64) {
      const void* zero = std::memchr(text, 0, length);
      return {text, zero == nullptr ? length
                                    : static_cast<size_t>(static_cast<const char*>(zero) - text)};
    }
    // Short values, most of them, are looked at a word at a time.
    for (size_t at = 0; at < length; at += 8) {
      const size_t size = length - at < 8 ? length - at : 8;
      const uint64_t inText = size == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * size)) - 1;
      uint64_t zeros =
          ZeroBytes(DecodeShortLE(reinterpret_cast<const unsigned char*>(text) + at, size)) &
          inText;
      if (zeros != 0) {
        while ((zeros & 0x80) == 0) {
          zeros >>= 8;
          ++at;
        }
        return {text, at};
      }
    }
    return {text, length};
  }
  std::string_view ReadStringAfterFill();
  uint16_t ReadWordAsIs();
  int32_t ReadLongAsIs();
  std::string_view ReadText(int64_t length);
  int64_t Remaining() const;
  bool Fits(int64_t length) const;
  bool Fill(size_t size);
  const unsigned char* TakeAfterFill(size_t size);

  TByteSource& Source_;
  int64_t Unread_;  // Bytes of the source not yet in the buffer, -1 when unknown.
  size_t Capacity_;
  std::unique_ptr<char[]> Buffer_;
  size_t Begin_ = 0;
  size_t End_ = 0;
  std::string Long_;  // A text longer than the buffer.
  bool Swapped_ = false;
  bool LengthsLowFirst_ = true;
  TError Error_ = TError::None;
};

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_READER_H_
