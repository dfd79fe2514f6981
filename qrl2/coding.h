// Fixed-width numbers as they lie in a byte buffer, in either byte order.
#ifndef CVT2CSV_QRL2_CODING_H_
#define CVT2CSV_QRL2_CODING_H_

#include <cstdint>
#include <cstring>

namespace qrl2 {

inline uint16_t DecodeFixed16LE(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint16_t DecodeFixed16BE(const unsigned char* p) {
  return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

inline uint32_t DecodeFixed32LE(const unsigned char* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

inline uint32_t DecodeFixed32BE(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// The host's own order, found by looking at how it stores 0xFF00.
inline bool HostIsLittleEndian() {
  const uint16_t probe = 0xFF00;
  unsigned char bytes[2];
  std::memcpy(bytes, &probe, sizeof bytes);
  return bytes[1] == 0xFF;
}

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_CODING_H_
