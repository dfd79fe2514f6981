// The text of a stored string up to its first zero byte, which is how a
// table keeps a value: the loader and lists that read values in place share it.
#ifndef CVT2CSV_UTIL_UP_TO_ZERO_H_
#define CVT2CSV_UTIL_UP_TO_ZERO_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "util/coding.h"

namespace util {
namespace up_to_zero_detail {

#if defined(__SSE2__)
// One bit for each zero byte of the 16 at `p`, the lowest for p[0].
inline uint32_t ZerosIn16(const char* p) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
}
#endif

// Sixteen bytes at a time where the processor offers it, the last sixteen
// overlapping those before; a text shorter than that by the C library.
inline std::string_view UpToZero(const char* text, size_t length) {
#if defined(__SSE2__)
  if (length >= 16) {
    size_t at = 0;
    for (;; at += 16) {
      if (at + 16 > length) at = length - 16;
      const uint32_t zeros = ZerosIn16(text + at);
      if (zeros != 0) return {text, at + static_cast<size_t>(__builtin_ctz(zeros))};
      if (at + 16 == length) return {text, length};
    }
  }
#endif
  const void* zero = std::memchr(text, 0, length);
  return {text,
          zero == nullptr ? length : static_cast<size_t>(static_cast<const char*>(zero) - text)};
}

// The same for a text of at most 16 bytes with 16 bytes readable from its
// start: looked at whole, without a loop, since most values are short.
inline std::string_view ShortUpToZero(const char* text, size_t length) {
#if defined(__SSE2__)
  const uint32_t zeros = ZerosIn16(text);
  const size_t zero = zeros == 0 ? 16 : static_cast<size_t>(__builtin_ctz(zeros));
#else
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  size_t zero = FirstZeroByte(DecodeFixed64LE(p));
  if (zero == 8) zero += FirstZeroByte(DecodeFixed64LE(p + 8));
#endif
  return {text, zero < length ? zero : length};
}

}  // namespace up_to_zero_detail

// The text of a string whose `length` bytes start at `text`: up to its
// first zero byte. `readable` bytes from `text` on may be looked at.
inline std::string_view TextUpToZero(const char* text, size_t length, size_t readable) {
  return length <= 16 && readable >= 16 ? up_to_zero_detail::ShortUpToZero(text, length)
                                        : up_to_zero_detail::UpToZero(text, length);
}

}  // namespace util

#endif  // CVT2CSV_UTIL_UP_TO_ZERO_H_
