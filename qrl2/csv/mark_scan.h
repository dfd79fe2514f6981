// The bytes that the escaper marks, and how to find them: 16 bytes at a time
// where the processor offers it (SSE2, on every x86-64 and on the Windows
// program's baseline), one at a time elsewhere. Most values hold no marked
// byte, and their bytes then go to the output 16 at a time.
#ifndef CVT2CSV_QRL2_CSV_MARK_SCAN_H_
#define CVT2CSV_QRL2_CSV_MARK_SCAN_H_

#include <array>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qrl2 {

class TMarkSet {
 public:
  // Whether 16 bytes at a time are looked at in this build.
#if defined(__SSE2__)
  static constexpr bool kWide = true;
#else
  static constexpr bool kWide = false;
#endif

  void Add(unsigned char c) {
    if (Marked_[c]) return;
    Marked_[c] = true;
#if defined(__SSE2__)
    Vectors_[Count_] = _mm_set1_epi8(static_cast<char>(c));
#endif
    ++Count_;
  }
  bool Has(unsigned char c) const { return Marked_[c]; }

  // Whether any byte of `text` is marked.
  bool AnyIn(const char* text, size_t size) const {
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= size; i += 16) {
      if (Hits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i))) != 0) return true;
    }
#endif
    for (; i < size; ++i) {
      if (Marked_[static_cast<unsigned char>(text[i])]) return true;
    }
    return false;
  }

  // Copies the 16 bytes at `p` to `out` and returns which of them are marked,
  // one bit for each, the lowest for p[0]. Only with kWide.
  uint32_t Copy16(const char* p, char* out) const {
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
    return Hits(bytes);
#else
    (void)p;
    (void)out;
    return 0;
#endif
  }

 private:
#if defined(__SSE2__)
  uint32_t Hits(__m128i bytes) const {
    __m128i hits = _mm_setzero_si128();
    for (size_t m = 0; m < Count_; ++m) {
      hits = _mm_or_si128(hits, _mm_cmpeq_epi8(bytes, Vectors_[m]));
    }
    return static_cast<uint32_t>(_mm_movemask_epi8(hits));
  }
#endif

  static constexpr size_t kMost = 8;  // CR, LF, backslash, a quote and two separators.
  std::array<bool, 256> Marked_ = {};
#if defined(__SSE2__)
  __m128i Vectors_[kMost] = {};
#endif
  size_t Count_ = 0;
};

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_CSV_MARK_SCAN_H_
