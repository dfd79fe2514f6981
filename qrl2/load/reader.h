// Takes the numbers and strings of a database file from a byte source, in the
// file's byte order, through a buffer of a given size. Every count and length
// is checked against what is left, so nothing is read, or allocated, beyond
// what the file holds. After the first failure every read gives zero or empty
// and Error() tells why: EndOfFile or BadStringLength.
#ifndef CVT2CSV_QRL2_LOAD_READER_H_
#define CVT2CSV_QRL2_LOAD_READER_H_

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "qrl2/error.h"
#include "qrl2/load/record_layout.h"
#include "util/coding.h"
#include "util/up_to_zero.h"

namespace qrl2 {

// True when `flag` is the host's order taken as a number: 1 little-endian, 0 big-endian.
bool SameByteOrder(uint8_t flag);

class TQrl2Reader {
 public:
  // The buffer holds `bufferSize` bytes, at least 8 (a few numbers); a text
  // longer than that is read in pieces of that size.
  TQrl2Reader(platform::TByteSource& source, size_t bufferSize);
  // A buffer no larger than the source, when its size is known, so that small
  // inputs stay cheap; 1 MiB at most.
  static size_t BufferSizeFor(const platform::TByteSource& source);

  // The next `size` bytes, at most the buffer's capacity, valid until the next read;
  // null at the end of the input.
  const unsigned char* Take(size_t size) {
    if (Error_ == TErrorCause::None && End_ - Begin_ >= size) {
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
    if (Error_ == TErrorCause::None && End_ - Begin_ >= 4) {
      const unsigned char* b = reinterpret_cast<const unsigned char*>(Buffer_.get()) + Begin_;
      const uint32_t length = LengthAt(b, LengthsLowFirst_);
      const size_t readable = End_ - Begin_ - 4;
      if (length <= readable) {
        Begin_ += 4 + length;
        const char* text = reinterpret_cast<const char*>(b + 4);
        return TextUpToZero(text, length, readable);
      }
    }
    return ReadStringAfterFill();
  }
  // Reads the first string of the file and, for a big-endian file, settles the
  // order of every string length: high byte first, unless only the other order fits.
  std::string_view ReadFirstString();

  // The text of a string whose `length` bytes start at `text`: up to its
  // first zero byte. `readable` bytes from `text` on may be looked at.
  static std::string_view TextUpToZero(const char* text, size_t length, size_t readable) {
    return util::TextUpToZero(text, length, readable);
  }

  // Moves up to `size` bytes of the input to `dst`, the buffered ones first,
  // for a caller that takes the rest of the input in pieces of its own; how
  // many, 0 at the end.
  size_t ReadRaw(char* dst, size_t size);
  // Whether string lengths are low byte first (see ReadFirstString).
  bool LengthsLowFirst() const { return LengthsLowFirst_; }
  // For a reader of the rest of a file whose first string another read.
  void SetLengthsLowFirst(bool lowFirst) { LengthsLowFirst_ = lowFirst; }
  // Bytes of the input not yet taken, or -1 when the source cannot tell.
  int64_t Remaining() const;

  // Whether `count` items of at least `itemSize` bytes each can still be in the input.
  bool CanHold(int64_t count, int64_t itemSize);
  TErrorCause Error() const { return Error_; }

 private:
  std::string_view ReadStringAfterFill();
  uint16_t ReadWordAsIs();
  int32_t ReadLongAsIs();
  std::string_view ReadText(int64_t length);
  bool Fits(int64_t length) const;
  bool Fill(size_t size);
  const unsigned char* TakeAfterFill(size_t size);

  platform::TByteSource& Source_;
  int64_t Unread_;  // Bytes of the source not yet in the buffer, -1 when unknown.
  size_t Capacity_;
  std::unique_ptr<char[]> Buffer_;
  size_t Begin_ = 0;
  size_t End_ = 0;
  std::string Long_;  // A text longer than the buffer.
  bool Swapped_ = false;
  bool LengthsLowFirst_ = true;
  TErrorCause Error_ = TErrorCause::None;
};

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_LOAD_READER_H_
