/*
 * Serves numbers and texts from one buffer, whose bytes between Begin_ and End_ are read but not
 * yet taken. A request beyond them goes through TakeAfterFill to Fill, which makes room and reads
 * on from the source. Error_ keeps the first failure, and the reads check it before they touch the
 * source again. SetByteOrder has to come before ReadFirstString, which uses that order to settle
 * how later string lengths are decoded.
 */
#include "qrl2/load/reader.h"

#include <algorithm>
#include <cstring>

namespace qrl2 {
namespace {
constexpr size_t kLargestBuffer = 1 << 20;
constexpr size_t kSmallestBuffer = 8;
}  // namespace

size_t TQrl2Reader::BufferSizeFor(const platform::TByteSource& source) {
  const int64_t size = source.Remaining();
  // An unknown size, below zero, gets the largest buffer; a source of 10 bytes gets 64, one of
  // 5000 gets 5000.
  if (size < 0 || size >= static_cast<int64_t>(kLargestBuffer)) return kLargestBuffer;
  return std::max<size_t>(static_cast<size_t>(size), 64);
}

bool SameByteOrder(uint8_t flag) { return flag == (util::HostIsLittleEndian() ? 1 : 0); }

TQrl2Reader::TQrl2Reader(platform::TByteSource& source, size_t bufferSize)
    : Source_(source),
      Unread_(source.Remaining()),
      Capacity_(std::max(bufferSize, kSmallestBuffer)),
      Buffer_(new char[Capacity_]) {}

// Moves the untaken bytes to the front, which invalidates pointers and views given out earlier.
// `size` must not exceed Capacity_, as the buffer never grows. With capacity 8 and 3 bytes left, a
// request for 4 leaves room to read 5 more.
bool TQrl2Reader::Fill(size_t size) {
  std::memmove(Buffer_.get(), Buffer_.get() + Begin_, End_ - Begin_);
  End_ -= Begin_;
  Begin_ = 0;
  while (End_ < size) {
    size_t n = Source_.Read(Buffer_.get() + End_, Capacity_ - End_);
    if (n == 0) return false;
    End_ += n;
    // Stops at 0, because a negative count would mean that the size is unknown.
    if (Unread_ >= 0) Unread_ = std::max<int64_t>(0, Unread_ - static_cast<int64_t>(n));
  }
  return true;
}

const unsigned char* TQrl2Reader::TakeAfterFill(size_t size) {
  if (Error_ != TErrorCause::None) return nullptr;
  if (End_ - Begin_ < size && !Fill(size)) {
    Error_ = TErrorCause::EndOfFile;
    return nullptr;
  }
  const char* bytes = Buffer_.get() + Begin_;
  Begin_ += size;
  return reinterpret_cast<const unsigned char*>(bytes);
}

size_t TQrl2Reader::ReadRaw(char* dst, size_t size) {
  if (Error_ != TErrorCause::None || size == 0) return 0;
  // Gives only what is buffered, even when `size` asks for more, so a caller has to repeat the
  // call until it returns 0.
  if (Begin_ < End_) {
    const size_t n = std::min(size, End_ - Begin_);
    std::memcpy(dst, Buffer_.get() + Begin_, n);
    Begin_ += n;
    return n;
  }
  const size_t n = Source_.Read(dst, size);
  if (Unread_ >= 0) Unread_ = std::max<int64_t>(0, Unread_ - static_cast<int64_t>(n));
  return n;
}

uint8_t TQrl2Reader::ReadByte() {
  const unsigned char* b = Take(1);
  // A zero may also be a real value; only Error() tells the two apart.
  return b == nullptr ? 0 : b[0];
}

uint16_t TQrl2Reader::ReadWordAsIs() {
  const unsigned char* b = Take(2);
  if (b == nullptr) return 0;
  return util::HostIsLittleEndian() ? util::DecodeFixed16LE(b) : util::DecodeFixed16BE(b);
}

uint16_t TQrl2Reader::ReadWordSwapped() {
  const unsigned char* b = Take(2);
  if (b == nullptr) return 0;
  return util::HostIsLittleEndian() ? util::DecodeFixed16BE(b) : util::DecodeFixed16LE(b);
}

int32_t TQrl2Reader::ReadLongAsIs() {
  const unsigned char* b = Take(4);
  if (b == nullptr) return 0;
  return static_cast<int32_t>(util::HostIsLittleEndian() ? util::DecodeFixed32LE(b)
                                                         : util::DecodeFixed32BE(b));
}

int32_t TQrl2Reader::ReadLongSwapped() {
  const unsigned char* b = Take(4);
  if (b == nullptr) return 0;
  return static_cast<int32_t>(util::HostIsLittleEndian() ? util::DecodeFixed32BE(b)
                                                         : util::DecodeFixed32LE(b));
}

int64_t TQrl2Reader::Remaining() const {
  return Unread_ < 0 ? -1 : Unread_ + static_cast<int64_t>(End_ - Begin_);
}

bool TQrl2Reader::Fits(int64_t length) const {
  int64_t remaining = Remaining();
  return remaining < 0 || length <= remaining;
}

bool TQrl2Reader::CanHold(int64_t count, int64_t itemSize) {
  if (Error_ != TErrorCause::None) return false;
  int64_t remaining = Remaining();
  // Dividing avoids the overflow that count * itemSize could have: with 12 bytes left and items of
  // 4, 3 pass and 4 fail. `itemSize` must not be 0.
  if (count <= 0 || remaining < 0 || count <= remaining / itemSize) return true;
  Error_ = TErrorCause::EndOfFile;
  return false;
}

std::string_view TQrl2Reader::ReadStringAfterFill() {
  const unsigned char* b = Take(4);
  if (b == nullptr) return {};
  uint32_t length = LengthAt(b, LengthsLowFirst_);
  // The cast turns lengths above 0x7FFFFFFF negative, which ReadText refuses as BadStringLength.
  return ReadText(static_cast<int32_t>(length));
}

std::string_view TQrl2Reader::ReadFirstString() {
  const unsigned char* b = Take(4);
  if (b == nullptr) return {};
  int32_t lowFirst = static_cast<int32_t>(util::DecodeFixed32LE(b));
  int32_t highFirst = static_cast<int32_t>(util::DecodeFixed32BE(b));
  // The file's numbers are high byte first when they are not low byte first.
  bool bigEndianFile = Swapped_ == util::HostIsLittleEndian();
  // In a small big-endian file, bytes 05 00 00 00 give 83886080 high byte first, which does not
  // fit, and 5 low byte first, which does. When neither fits, high byte first stays and ReadText
  // reports the error.
  LengthsLowFirst_ =
      !bigEndianFile || (!(highFirst >= 0 && Fits(highFirst)) && lowFirst >= 0 && Fits(lowFirst));
  return ReadText(LengthsLowFirst_ ? lowFirst : highFirst);
}

std::string_view TQrl2Reader::ReadText(int64_t length) {
  if (Error_ != TErrorCause::None) return {};
  if (length < 0) {
    Error_ = TErrorCause::BadStringLength;
    return {};
  }
  if (!Fits(length)) {
    Error_ = TErrorCause::EndOfFile;
    return {};
  }
  std::string_view text;
  if (static_cast<uint64_t>(length) <= Capacity_) {
    const unsigned char* bytes = Take(static_cast<size_t>(length));
    if (bytes == nullptr) return {};
    text = std::string_view(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
  } else {
    Long_.clear();
    // Each Take may overwrite the buffer, so pieces are gathered in Long_: 20 bytes with capacity
    // 8 come as 8, 8 and 4.
    for (int64_t left = length; left > 0;) {
      size_t piece = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(Capacity_)));
      const unsigned char* bytes = Take(piece);
      if (bytes == nullptr) return {};
      Long_.append(reinterpret_cast<const char*>(bytes), piece);
      left -= static_cast<int64_t>(piece);
    }
    text = Long_;
  }
  return util::TextUpToZero(text.data(), text.size(), text.size());
}

}  // namespace qrl2
