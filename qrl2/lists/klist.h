// A doubly linked list whose items are reached by position, counted from 1.
// It keeps no index: each access walks from the nearest of three known nodes
// (the anchor at position 0, the cursor left by the previous access, the last
// node), so ascending access costs one step per item.
#ifndef CVT2CSV_QRL2_LISTS_KLIST_H_
#define CVT2CSV_QRL2_LISTS_KLIST_H_

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "qrl2/coding.h"
#include "qrl2/lists/karena.h"

namespace qrl2 {

struct TKListNode {
  void* Data = nullptr;  // An item, or a string cell in a list of strings.
  TKListNode* Prev = nullptr;
  TKListNode* Next = nullptr;
};

// A list is used either with the item operations (Append, GetItem, SetItem),
// whose items belong to the caller, or with the string operations, whose
// string cells belong to the list. Nodes and cells are carved from an arena:
// the list's own, or one lent by the list's owner, which then reclaims them.
// Out-of-range positions are refusals (none, empty, false), never errors.
class TKList {
 public:
  enum class TStart { None, Anchor, Cursor, Last };

  explicit TKList(TKArena* sharedArena = nullptr);
  ~TKList();
  TKList(const TKList&) = delete;
  TKList& operator=(const TKList&) = delete;

  int32_t Count() const { return Count_; }
  bool IsEmpty() const { return Last_ == &Anchor_; }
  int32_t CursorPos() const { return CursorPos_; }

  TStart NearestStart(int32_t pos) const;
  // Moves the cursor to `pos`; false, and no move, when it lies outside 1..Count.
  // The cursor is the list's memory of the last access, so reads move it too.
  bool Seek(int32_t pos) const {
    // Ascending access: the position asked for again, or the next one. Walking
    // from the last node instead would reach the same node.
    if (pos == CursorPos_ && pos > 0) return true;
    if (pos == CursorPos_ + 1 && pos > 1 && pos <= Count_) {
      Cursor_ = Cursor_->Next;
      CursorPos_ = pos;
      return true;
    }
    return SeekFar(pos);
  }
  void CursorToLast();
  void Append(void* item);
  void* GetItem(int32_t pos) const;
  // Returns the replaced item, which the caller then owns; none when out of range.
  void* SetItem(int32_t pos, void* item);
  // Empties the list; string cells go with it either way, as they live in the arena.
  void Clear(bool freeItems);

  void AddString(std::string_view value);
  // Appends `count` empty strings, as as many AddString("") would, in one go.
  void AddEmptyStrings(int32_t count);
  std::string GetString(int32_t pos) const { return std::string(ViewString(pos)); }
  // Valid until the list changes; empty when out of range.
  std::string_view ViewString(int32_t pos) const {
    return Seek(pos) ? StringOf(Cursor_->Data) : std::string_view();
  }
  bool SetString(int32_t pos, std::string_view value);
  // Position of the first equal string, 0 when none is equal.
  int32_t IndexOfString(std::string_view value) const;

 private:
  // How a string node's Data holds its string:
  // - null: the empty string, so that empty values cost nothing;
  // - an odd value: up to kInlineMax bytes inside the Data field itself, after
  //   (or, on a big-endian host, before) a tag byte of (length << 1) | 1;
  // - otherwise (cells are even): a cell of a one-byte length, or 255 and a
  //   4-byte length, followed by the bytes.
  static constexpr size_t kInlineMax = sizeof(void*) - 1;
  static constexpr size_t kLongCell = 255;
  static size_t TagIndex() { return HostIsLittleEndian() ? 0 : sizeof(void*) - 1; }
  static std::string_view StringOf(void* const& data) {
    uintptr_t bits;
    std::memcpy(&bits, &data, sizeof bits);
    if (bits == 0) return {};
    if ((bits & 1) != 0) {
      const char* field = reinterpret_cast<const char*>(&data);
      const size_t length = static_cast<unsigned char>(field[TagIndex()]) >> 1;
      return {field + (TagIndex() == 0 ? 1 : 0), length};
    }
    const unsigned char* cell = static_cast<const unsigned char*>(data);
    if (cell[0] < kLongCell) return {reinterpret_cast<const char*>(cell + 1), cell[0]};
    uint32_t length;
    std::memcpy(&length, cell + 1, sizeof length);
    return {reinterpret_cast<const char*>(cell + 1 + sizeof length), length};
  }

  bool SeekFar(int32_t pos) const;
  // memcpy, with the lengths of most cells (8 to 32 bytes) copied in two
  // overlapping fixed-size moves instead of a call.
  static void CopyCellBytes(unsigned char* to, const char* from, size_t size) {
    if (size >= 8 && size <= 16) {
      std::memcpy(to, from, 8);
      std::memcpy(to + size - 8, from + size - 8, 8);
    } else if (size > 16 && size <= 32) {
      std::memcpy(to, from, 16);
      std::memcpy(to + size - 16, from + size - 16, 16);
    } else {
      std::memcpy(to, from, size);
    }
  }
  // Sets a string node's Data to hold `value`; a failure leaves it as it was.
  void StoreString(void*& data, std::string_view value);

  TKListNode Anchor_;
  mutable TKListNode* Cursor_;
  TKListNode* Last_;
  mutable int32_t CursorPos_ = 0;
  int32_t Count_ = 0;
  std::unique_ptr<TKArena> OwnArena_;
  TKArena* Arena_;
};

inline void TKList::StoreString(void*& data, std::string_view value) {
  if (value.empty()) {
    data = nullptr;
  } else if (value.size() <= kInlineMax && HostIsLittleEndian()) {
    // Built in a register: a word read back after byte stores would stall.
    const uintptr_t bytes = static_cast<uintptr_t>(
        DecodeShortLE(reinterpret_cast<const unsigned char*>(value.data()), value.size()));
    const uintptr_t bits = (bytes << 8) | (value.size() << 1) | 1;
    std::memcpy(&data, &bits, sizeof bits);
  } else if (value.size() <= kInlineMax) {
    char field[sizeof(void*)] = {};
    field[TagIndex()] = static_cast<char>((value.size() << 1) | 1);
    std::memcpy(field + (TagIndex() == 0 ? 1 : 0), value.data(), value.size());
    std::memcpy(&data, field, sizeof field);
  } else {
    if (value.size() > std::numeric_limits<uint32_t>::max()) throw std::bad_alloc();
    const bool longCell = value.size() >= kLongCell;
    const size_t header = longCell ? 1 + sizeof(uint32_t) : 1;
    unsigned char* cell = static_cast<unsigned char*>(Arena_->Allocate(header + value.size(), 2));
    if (longCell) {
      const uint32_t length = static_cast<uint32_t>(value.size());
      cell[0] = kLongCell;
      std::memcpy(cell + 1, &length, sizeof length);
    } else {
      cell[0] = static_cast<unsigned char>(value.size());
    }
    CopyCellBytes(cell + header, value.data(), value.size());
    data = cell;
  }
}

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_LISTS_KLIST_H_
