/*
 * Decodes numbers and length-prefixed strings from a byte source. Each read goes through Take,
 * which keeps the first error and zeroes the destination on failure, so the decoders need no
 * checks of their own. The byte order has to be set before ReadFirstString, which uses it to
 * settle how ReadString takes its lengths.
 */
#include "qrl2/reader.h"

#include <algorithm>
#include <cstring>

#include "qrl2/coding.h"

namespace qrl2 {
namespace {
// Texts of unknown remaining size are read in pieces, so memory follows what arrives.
constexpr int64_t kPieceSize = 1 << 20;
}  // namespace

bool SameByteOrder(uint8_t flag) { return flag == (HostIsLittleEndian() ? 1 : 0); }

bool TQrl2Reader::Take(void* dst, size_t size) {
  // A kept error is tested first, so the source is not touched again after a failure.
  if (Error_ != TError::None || Source_.Read(static_cast<char*>(dst), size) != size) {
    if (Error_ == TError::None) Error_ = TError::EndOfFile;
    // The callers decode the buffer whatever the result, so it must not stay uninitialized.
    std::memset(dst, 0, size);
    return false;
  }
  return true;
}

uint8_t TQrl2Reader::ReadByte() {
  unsigned char b;
  Take(&b, 1);
  return b;
}

uint16_t TQrl2Reader::ReadWordAsIs() {
  unsigned char b[2];
  Take(b, sizeof b);
  return HostIsLittleEndian() ? DecodeFixed16LE(b) : DecodeFixed16BE(b);
}

uint16_t TQrl2Reader::ReadWordSwapped() {
  unsigned char b[2];
  Take(b, sizeof b);
  return HostIsLittleEndian() ? DecodeFixed16BE(b) : DecodeFixed16LE(b);
}

int32_t TQrl2Reader::ReadLongAsIs() {
  unsigned char b[4];
  Take(b, sizeof b);
  return static_cast<int32_t>(HostIsLittleEndian() ? DecodeFixed32LE(b) : DecodeFixed32BE(b));
}

int32_t TQrl2Reader::ReadLongSwapped() {
  unsigned char b[4];
  Take(b, sizeof b);
  return static_cast<int32_t>(HostIsLittleEndian() ? DecodeFixed32BE(b) : DecodeFixed32LE(b));
}

bool TQrl2Reader::Fits(int64_t length) const {
  int64_t remaining = Source_.Remaining();
  // A negative remainder means the size is unknown; any length passes then, and Take finds the
  // shortage.
  return remaining < 0 || length <= remaining;
}

bool TQrl2Reader::CanHold(int64_t count, int64_t itemSize) {
  if (Error_ != TError::None) return false;
  int64_t remaining = Source_.Remaining();
  // Dividing avoids the overflow that count * itemSize could meet; itemSize must not be zero. With
  // 10 bytes left and items of 4, a count of 2 passes and 3 fails.
  if (count <= 0 || remaining < 0 || count <= remaining / itemSize) return true;
  Error_ = TError::EndOfFile;
  return false;
}

void TQrl2Reader::ReadString(std::string& value) {
  unsigned char b[4];
  Take(b, sizeof b);
  uint32_t length = LengthsLowFirst_ ? DecodeFixed32LE(b) : DecodeFixed32BE(b);
  // A length of 2^31 or more turns negative here, which ReadText reports as BadStringLength.
  ReadText(static_cast<int32_t>(length), value);
}

void TQrl2Reader::ReadFirstString(std::string& value) {
  unsigned char b[4];
  Take(b, sizeof b);
  int32_t lowFirst = static_cast<int32_t>(DecodeFixed32LE(b));
  int32_t highFirst = static_cast<int32_t>(DecodeFixed32BE(b));
  // The file's numbers are high byte first when they are not low byte first.
  bool bigEndianFile = Swapped_ == HostIsLittleEndian();
  // In a big-endian file of 1000 bytes, 00 00 00 05 is taken high byte first as 5, while 05 00 00
  // 00 would give 83886080, which does not fit, so low byte first is chosen. When neither order
  // fits, high first stays and ReadText sets the error.
  LengthsLowFirst_ =
      !bigEndianFile || (!(highFirst >= 0 && Fits(highFirst)) && lowFirst >= 0 && Fits(lowFirst));
  ReadText(LengthsLowFirst_ ? lowFirst : highFirst, value);
}

void TQrl2Reader::ReadText(int64_t length, std::string& value) {
  value.clear();
  if (Error_ != TError::None) return;
  if (length < 0) {
    Error_ = TError::BadStringLength;
    return;
  }
  if (!Fits(length)) {
    Error_ = TError::EndOfFile;
    return;
  }
  while (length > 0) {
    size_t piece = static_cast<size_t>(std::min(length, kPieceSize));
    size_t start = value.size();
    value.resize(start + piece);
    if (!Take(&value[start], piece)) {
      value.clear();
      return;
    }
    length -= static_cast<int64_t>(piece);
  }
  // The text ends at its first zero byte, though all `length` bytes have been consumed, so the
  // next read starts after them.
  value.resize(std::min(value.size(), std::strlen(value.c_str())));
}

}  // namespace qrl2
