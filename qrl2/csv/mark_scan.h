// A set of up to five bytes that a dialect marks (the escaper's, the RFC 4180
// quoter's), and how to find them: 16 bytes at a time where the processor
// offers it (SSE2, on every x86-64 and on the Windows program's baseline), one
// at a time elsewhere. Most values hold no marked byte, and their bytes then
// go to the output 16 at a time; a piece shorter than that, as most values
// are, is looked at whole too, through loads that overlap inside it, so
// nothing outside the piece is ever read or written. The same look tells
// whether a short value is ASCII, for a code page that leaves ASCII as it is.
#ifndef CVT2CSV_QRL2_CSV_MARK_SCAN_H_
#define CVT2CSV_QRL2_CSV_MARK_SCAN_H_

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qrl2 {

class TMarkSet {
 public:
  // The escaper's CR, LF, backslash and two separators; the quoter's four.
  static constexpr size_t kMost = 5;

  // At most kMost different bytes.
  void Add(unsigned char c) {
    if (Marked_[c]) return;
    assert(Count_ < kMost);
    Marked_[c] = true;
#if defined(__SSE2__)
    // Slots not yet taken hold the first byte again, so that every look
    // compares with all of them, without a loop.
    if (Count_ == 0) {
      for (__m128i& v : Vectors_) v = _mm_set1_epi8(static_cast<char>(c));
    }
    Vectors_[Count_] = _mm_set1_epi8(static_cast<char>(c));
#endif
    ++Count_;
  }
  bool Has(unsigned char c) const { return Marked_[c]; }

  // Copies the `size` bytes at `p`, fewer than 16, to `out`
  // when none of them is marked, and says whether none was. Always inlined:
  // a call costs as much as the look, and the compiler called it from the quoter.
  __attribute__((always_inline)) bool CopyShortIfClear(const char* p, size_t size,
                                                       char* out) const {
    return CopyShort<false>(p, size, out);
  }
  // The same, with every byte above 0x7F taken as marked too: for a value
  // that a code page must convert unless it is ASCII, one look tells both.
  __attribute__((always_inline)) bool CopyShortIfClearAscii(const char* p, size_t size,
                                                            char* out) const {
    return CopyShort<true>(p, size, out);
  }

  // Copies [p, end) to `out`, each marked byte through `mark(at, out)`,
  // which writes at most two bytes for the byte at `at` and returns the end
  // of what it wrote; returns the end of the copy. `out` has room for twice
  // the bytes of [p, end): sixteen bytes go at a time, room being there.
  // Always inlined, as its callers are, into the loop over values.
  template <typename TMark>
  __attribute__((always_inline)) char* CopyMarked(const char* p, const char* end, char* out,
                                                  TMark mark) const {
    while (end - p >= 16) {
      const uint32_t marked = Copy16(p, out);
      if (marked == 0) {
        p += 16;
        out += 16;
        continue;
      }
      const auto before = static_cast<size_t>(__builtin_ctz(marked));
      out = mark(p + before, out + before);
      p += before + 1;
    }
    const auto rest = static_cast<size_t>(end - p);
    if (CopyShortIfClear(p, rest, out)) return out + rest;
    // The few bytes left hold a mark.
    for (; p != end; ++p) {
      if (Has(static_cast<unsigned char>(*p))) {
        out = mark(p, out);
      } else {
        *out++ = *p;
      }
    }
    return out;
  }

  // Copies the 16 bytes at `p` to `out` and returns which of them are marked,
  // one bit for each, the lowest for p[0].
  uint32_t Copy16(const char* p, char* out) const {
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
    return Hits(bytes);
#else
    std::memcpy(out, p, 16);
    uint32_t marked = 0;
    for (unsigned i = 0; i < 16; ++i) {
      if (Marked_[static_cast<unsigned char>(p[i])]) marked |= uint32_t{1} << i;
    }
    return marked;
#endif
  }

 private:
  template <bool kHighMarked>
  __attribute__((always_inline)) bool CopyShort(const char* p, size_t size, char* out) const {
#if defined(__SSE2__)
    // Two loads that overlap cover the piece, and fill the vector with its
    // bytes alone; two stores write it back the same way.
    if (size >= 8) {
      uint64_t head, tail;
      std::memcpy(&head, p, 8);
      std::memcpy(&tail, p + size - 8, 8);
      if (Hits<kHighMarked>(
              _mm_set_epi64x(static_cast<int64_t>(tail), static_cast<int64_t>(head))) != 0) {
        return false;
      }
      std::memcpy(out, &head, 8);
      std::memcpy(out + size - 8, &tail, 8);
      return true;
    }
    if (size >= 4) {
      uint32_t head, tail;
      std::memcpy(&head, p, 4);
      std::memcpy(&tail, p + size - 4, 4);
      const auto h = static_cast<int>(head), t = static_cast<int>(tail);
      if (Hits<kHighMarked>(_mm_set_epi32(t, h, t, h)) != 0) return false;
      std::memcpy(out, &head, 4);
      std::memcpy(out + size - 4, &tail, 4);
      return true;
    }
    if (size == 0) return true;
    // One to three bytes: the first, the middle and the last are all of them.
    const auto first = static_cast<unsigned char>(p[0]);
    const auto middle = static_cast<unsigned char>(p[size / 2]);
    const auto last = static_cast<unsigned char>(p[size - 1]);
    const uint32_t word =
        first | uint32_t{middle} << 8 | uint32_t{last} << 16 | uint32_t{first} << 24;
    if (Hits<kHighMarked>(_mm_set1_epi32(static_cast<int>(word))) != 0) return false;
    out[0] = static_cast<char>(first);
    out[size / 2] = static_cast<char>(middle);
    out[size - 1] = static_cast<char>(last);
    return true;
#else
    for (size_t i = 0; i < size; ++i) {
      const auto c = static_cast<unsigned char>(p[i]);
      if (Marked_[c] || (kHighMarked && c > 0x7F)) return false;
    }
    if (size > 0) std::memcpy(out, p, size);
    return true;
#endif
  }

#if defined(__SSE2__)
  // One bit for each byte that is marked, or with kHighMarked above 0x7F:
  // the byte itself then joins the comparisons, whose top bit is what counts.
  template <bool kHighMarked = false>
  uint32_t Hits(__m128i bytes) const {
    static_assert(kMost == 5, "one comparison for each byte");
    const __m128i a =
        _mm_or_si128(_mm_cmpeq_epi8(bytes, Vectors_[0]), _mm_cmpeq_epi8(bytes, Vectors_[1]));
    const __m128i b =
        _mm_or_si128(_mm_cmpeq_epi8(bytes, Vectors_[2]), _mm_cmpeq_epi8(bytes, Vectors_[3]));
    __m128i hits = _mm_or_si128(_mm_or_si128(a, b), _mm_cmpeq_epi8(bytes, Vectors_[4]));
    if (kHighMarked) hits = _mm_or_si128(hits, bytes);
    return static_cast<uint32_t>(_mm_movemask_epi8(hits));
  }
#endif

  std::array<bool, 256> Marked_ = {};
#if defined(__SSE2__)
  __m128i Vectors_[kMost] = {};
#endif
  size_t Count_ = 0;
};

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_CSV_MARK_SCAN_H_
