// How a list of strings keeps each string in the Data word of its node, the
// same on every host. The word's bytes, in memory order, are one of:
// - all zero: the empty string, so that empty values cost nothing;
// - a first byte that is odd, (length << 1) | 1, then up to kCellInlineMax
//   bytes of text: most values are short and need no memory of their own;
// - the address of a cell in an arena, low byte first: cells are 2-aligned,
//   so that byte is even. A cell is a one-byte length, or 255 and a 4-byte
//   length low byte first, followed by the text.
#ifndef CVT2CSV_QRL2_LISTS_STRING_CELL_H_
#define CVT2CSV_QRL2_LISTS_STRING_CELL_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>

#include "util/arena.h"
#include "util/coding.h"

namespace qrl2 {

constexpr size_t kCellInlineMax = sizeof(void*) - 1;

namespace cell_detail {

constexpr size_t kLongCell = 255;

// The word's bytes in memory are low byte first on every host. One load or
// store either way: a word read back after byte stores would stall.
inline uintptr_t LowByteFirst(uintptr_t word) {
  if (util::HostIsLittleEndian()) return word;
  uintptr_t swapped = 0;
  for (size_t i = 0; i < sizeof word; ++i) swapped = (swapped << 8) | ((word >> (8 * i)) & 0xFF);
  return swapped;
}

inline uintptr_t DecodeWord(const unsigned char* p) {
  uintptr_t word;
  std::memcpy(&word, p, sizeof word);
  return LowByteFirst(word);
}

inline void EncodeWord(unsigned char* p, uintptr_t word) {
  word = LowByteFirst(word);
  std::memcpy(p, &word, sizeof word);
}

}  // namespace cell_detail

// The string that `data` holds; valid while `data` and its arena are unchanged.
inline std::string_view CellText(void* const& data) {
  const unsigned char* word = reinterpret_cast<const unsigned char*>(&data);
  if ((word[0] & 1) != 0) {
    return {reinterpret_cast<const char*>(word + 1), static_cast<size_t>(word[0] >> 1)};
  }
  const unsigned char* cell = reinterpret_cast<const unsigned char*>(cell_detail::DecodeWord(word));
  if (cell == nullptr) return {};
  if (cell[0] < cell_detail::kLongCell) {
    return {reinterpret_cast<const char*>(cell + 1), cell[0]};
  }
  return {reinterpret_cast<const char*>(cell + 5), util::DecodeFixed32LE(cell + 1)};
}

// Makes `data` hold `value`, taking a cell from `arena` for a long one. Throws
// std::bad_alloc, leaving `data` as it was.
inline void StoreCell(void*& data, std::string_view value, util::TArena& arena) {
  unsigned char* word = reinterpret_cast<unsigned char*>(&data);
  if (value.size() <= kCellInlineMax) {
    const auto text = static_cast<uintptr_t>(
        util::DecodeShortLE(reinterpret_cast<const unsigned char*>(value.data()), value.size()));
    cell_detail::EncodeWord(word, value.empty() ? 0 : (text << 8) | (value.size() << 1) | 1);
    return;
  }
  if (value.size() > std::numeric_limits<uint32_t>::max()) throw std::bad_alloc();
  const bool isLong = value.size() >= cell_detail::kLongCell;
  const size_t header = isLong ? 5 : 1;
  auto* cell = static_cast<unsigned char*>(arena.Allocate(header + value.size(), 2));
  if (isLong) {
    cell[0] = cell_detail::kLongCell;
    util::EncodeFixed32LE(cell + 1, static_cast<uint32_t>(value.size()));
  } else {
    cell[0] = static_cast<unsigned char>(value.size());
  }
  std::memcpy(cell + header, value.data(), value.size());
  cell_detail::EncodeWord(word, reinterpret_cast<uintptr_t>(cell));
}

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_LISTS_STRING_CELL_H_
