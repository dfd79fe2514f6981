// How a list of strings keeps each string in the 32-bit Data word of its
// node, the same on every host. Read as a number, low byte first, the word is
// one of:
// - 0: the empty string, so that empty values cost nothing;
// - kCellInlineMark + (length << 24), the text in the word's first `length`
//   bytes, the rest zero: values of up to kCellInlineMax bytes need no memory
//   of their own;
// - below that, the reference of a cell in the list arena, which hands out
//   no reference that high. A cell is a one-byte length, or 255 and a 4-byte
//   length low byte first, followed by the text, with no padding.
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
constexpr uint32_t kCellInlineMark = TKListArena::kByteReferences;
static_assert(kCellInlineMark == 0xFC000000, "the top byte holds the mark and a length of 0 to 3");

namespace cell_detail {
constexpr size_t kLongCell = 255;

// Copies `text` to `to`; a text of 4 to 256 bytes, as nearly all are, in
// pieces of 4, 8 or 16 bytes, the last overlapping those before, without a
// call: a call costs more than such a copy, and some C libraries copy short
// pieces a byte at a time.
inline void CopyText(unsigned char* to, std::string_view text) {
  const char* from = text.data();
  const size_t size = text.size();
  if (size > 256 || size < 4) {
    std::memcpy(to, from, size);
  } else if (size > 16) {
    unsigned char piece[16];
    for (size_t at = 0; at + 16 < size; at += 16) {
      std::memcpy(piece, from + at, 16);
      std::memcpy(to + at, piece, 16);
    }
    std::memcpy(piece, from + size - 16, 16);
    std::memcpy(to + size - 16, piece, 16);
  } else if (size >= 8) {
    uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + size - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + size - 8, &tail, 8);
  } else {
    uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + size - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + size - 4, &tail, 4);
  }
}
}  // namespace cell_detail

// The string that `data` holds; valid while `data` and its arena are unchanged.
inline std::string_view CellText(const uint32_t& data, const TKListArena::TView& arena) {
  const uint32_t ref = util::AsLittleEndian32(data);
  if (ref >= kCellInlineMark) {
    return {reinterpret_cast<const char*>(&data), static_cast<size_t>((ref >> 24) & 3)};
  }
  if (ref == 0) return {};
  const unsigned char* cell = arena.Bytes(ref);
  if (cell[0] < cell_detail::kLongCell) {
    return {reinterpret_cast<const char*>(cell + 1), cell[0]};
  }
  return {reinterpret_cast<const char*>(cell + 5), util::DecodeFixed32LE(cell + 1)};
}
inline std::string_view CellText(const uint32_t& data, const TKListArena& arena) {
  return CellText(data, arena.View());
}

// A value of up to kCellInlineMax bytes kept in the word itself.
inline uint32_t InlineCell(std::string_view value) {
  const auto text = static_cast<uint32_t>(
      util::DecodeShortLE(reinterpret_cast<const unsigned char*>(value.data()), value.size()));
  return util::AsLittleEndian32(
      value.empty() ? 0 : kCellInlineMark | static_cast<uint32_t>(value.size() << 24) | text);
}

// The bytes that the cell of `value`, longer than kCellInlineMax, takes.
inline size_t CellSize(std::string_view value) {
  return (value.size() >= cell_detail::kLongCell ? 5 : 1) + value.size();
}

// Writes the cell of `value` at `cell`, CellSize(value) bytes.
inline void WriteCell(unsigned char* cell, std::string_view value) {
  if (value.size() >= cell_detail::kLongCell) {
    cell[0] = cell_detail::kLongCell;
    util::EncodeFixed32LE(cell + 1, static_cast<uint32_t>(value.size()));
    cell_detail::CopyText(cell + 5, value);
  } else {
    cell[0] = static_cast<unsigned char>(value.size());
    cell_detail::CopyText(cell + 1, value);
  }
}

// Makes `data` hold `value`, taking a cell from `arena` for a long one. Throws
// std::bad_alloc, leaving `data` as it was.
inline void StoreCell(uint32_t& data, std::string_view value, TKListArena& arena) {
  if (value.size() <= kCellInlineMax) {
    data = InlineCell(value);
    return;
  }
  const uint32_t ref = arena.NewBytes(CellSize(value), 1);
  WriteCell(arena.Bytes(ref), value);
  data = util::AsLittleEndian32(ref);
}

// StoreCell for a caller that holds its arena's text room: the cell goes
// there; false, and nothing changed, when it does not fit.
inline bool StoreCellIn(uint32_t& data, std::string_view value, TKListArena::TTextRoom& room) {
  if (value.size() <= kCellInlineMax) {
    data = InlineCell(value);
    return true;
  }
  const size_t size = CellSize(value);
  if (size > room.Size()) return false;
  WriteCell(room.Bytes, value);
  data = util::AsLittleEndian32(room.Take(size));
  return true;
}

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_LISTS_STRING_CELL_H_
