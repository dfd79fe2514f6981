// Fixed-width numbers as they lie in a byte buffer, in either byte order.
#ifndef CVT2CSV_UTIL_CODING_H_
#define CVT2CSV_UTIL_CODING_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace util {

inline uint16_t DecodeFixed16LE(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint16_t DecodeFixed16BE(const unsigned char* p) {
  return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

inline uint32_t DecodeFixed32LE(const unsigned char* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

inline void EncodeFixed32LE(unsigned char* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}

// `value` stored as a whole word lies low byte first in memory: on a
// little-endian host it is `value` itself; both ways, since swapping twice is
// no change. A word stored whole, unlike one stored byte by byte, does not
// make the compiler forget what it had read of every other object.
inline uint32_t AsLittleEndian32(uint32_t value) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return __builtin_bswap32(value);
#else
  return value;
#endif
}

inline uint32_t DecodeFixed32BE(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// The `size` bytes at `p`, at most 8, as a little-endian number; reads those
// bytes only, in a few loads rather than one per byte.
inline uint64_t DecodeShortLE(const unsigned char* p, size_t size) {
  if (size >= 4) {
    const uint64_t low = DecodeFixed32LE(p);
    const uint64_t high = DecodeFixed32LE(p + size - 4);
    return low | (high << (8 * (size - 4)));
  }
  if (size == 0) return 0;
  return uint64_t{p[0]} | (uint64_t{p[size / 2]} << (8 * (size / 2))) |
         (uint64_t{p[size - 1]} << (8 * (size - 1)));
}

inline uint64_t DecodeFixed64LE(const unsigned char* p) {
  return uint64_t{DecodeFixed32LE(p)} | (uint64_t{DecodeFixed32LE(p + 4)} << 32);
}

// ZeroBytes is nonzero exactly when a byte of `word` is zero, and its lowest
// set bit is the high bit of the lowest such byte.
constexpr uint64_t kEveryByte = 0x0101010101010101;
inline uint64_t ZeroBytes(uint64_t word) { return (word - kEveryByte) & ~word & (kEveryByte << 7); }

// Where the lowest zero byte of `word` is, counted from its low end; 8 when it has none.
inline size_t FirstZeroByte(uint64_t word) {
  const uint64_t zeros = ZeroBytes(word);
  if (zeros == 0) return 8;
  if (sizeof(size_t) >= 8) return static_cast<size_t>(__builtin_ctzll(zeros)) / 8;
  // A 32-bit processor counts in halves, without the library's 64-bit count.
  const auto low = static_cast<uint32_t>(zeros);
  return low != 0 ? static_cast<size_t>(__builtin_ctz(low)) / 8
                  : 4 + static_cast<size_t>(__builtin_ctz(static_cast<uint32_t>(zeros >> 32))) / 8;
}

// The host's own order, found by looking at how it stores 0xFF00.
inline bool HostIsLittleEndian() {
  const uint16_t probe = 0xFF00;
  unsigned char bytes[2];
  std::memcpy(bytes, &probe, sizeof bytes);
  return bytes[1] == 0xFF;
}

}  // namespace util

#endif  // CVT2CSV_UTIL_CODING_H_
