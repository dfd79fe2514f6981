// How a list of strings keeps each string in the 32-bit Data word of its
// node, the same on every host. The word's bytes, in memory order, are one of:
// - all zero: the empty string, so that empty values cost nothing;
// - a first byte that is odd, (length << 1) | 1, then up to kCellInlineMax
//   bytes of text: short values need no memory of their own;
// - the reference of a cell in the list arena, low byte first: cells are
//   2-aligned, so that byte is even. A cell is a one-byte length, or 255 and
//   a 4-byte length low byte first, followed by the text.
#ifndef CVT2CSV_QRL2_LISTS_STRING_CELL_H_
#define CVT2CSV_QRL2_LISTS_STRING_CELL_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "qrl2/lists/list_arena.h"
#include "util/coding.h"

namespace qrl2 {

constexpr size_t kCellInlineMax = sizeof(uint32_t) - 1;

namespace cell_detail {
constexpr size_t kLongCell = 255;
}  // namespace cell_detail

// The string that `data` holds; valid while `data` and its arena are unchanged.
inline std::string_view CellText(const uint32_t& data, const TKListArena& arena) {
  const unsigned char* word = reinterpret_cast<const unsigned char*>(&data);
  if ((word[0] & 1) != 0) {
    return {reinterpret_cast<const char*>(word + 1), static_cast<size_t>(word[0] >> 1)};
  }
  const uint32_t ref = util::DecodeFixed32LE(word);
  if (ref == 0) return {};
  const unsigned char* cell = arena.Bytes(ref);
  if (cell[0] < cell_detail::kLongCell) {
    return {reinterpret_cast<const char*>(cell + 1), cell[0]};
  }
  return {reinterpret_cast<const char*>(cell + 5), util::DecodeFixed32LE(cell + 1)};
}

// Makes `data` hold `value`, taking a cell from `arena` for a long one. Throws
// std::bad_alloc, leaving `data` as it was.
inline void StoreCell(uint32_t& data, std::string_view value, TKListArena& arena) {
  unsigned char* word = reinterpret_cast<unsigned char*>(&data);
  if (value.size() <= kCellInlineMax) {
    const auto text = static_cast<uint32_t>(
        util::DecodeShortLE(reinterpret_cast<const unsigned char*>(value.data()), value.size()));
    util::EncodeFixed32LE(
        word, value.empty() ? 0 : (text << 8) | static_cast<uint32_t>(value.size() << 1) | 1);
    return;
  }
  const bool isLong = value.size() >= cell_detail::kLongCell;
  const size_t header = isLong ? 5 : 1;
  const uint32_t ref = arena.NewBytes(header + value.size(), 2);
  unsigned char* cell = arena.Bytes(ref);
  if (isLong) {
    cell[0] = cell_detail::kLongCell;
    util::EncodeFixed32LE(cell + 1, static_cast<uint32_t>(value.size()));
  } else {
    cell[0] = static_cast<unsigned char>(value.size());
  }
  std::memcpy(cell + header, value.data(), value.size());
  util::EncodeFixed32LE(word, ref);
}

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_LISTS_STRING_CELL_H_
