// A doubly linked list whose items are reached by position, counted from 1.
// It keeps no index: each access walks from the nearest of three known nodes
// (the anchor at position 0, the cursor left by the previous access, the last
// node), so ascending access costs one step per item.
#ifndef CVT2CSV_QRL2_LISTS_LIST_H_
#define CVT2CSV_QRL2_LISTS_LIST_H_

#include <cstdint>
#include <limits>
#include <new>
#include <string>
#include <string_view>

#include "qrl2/lists/held_bytes.h"
#include "qrl2/lists/list_arena.h"
#include "qrl2/lists/string_cell.h"

namespace qrl2 {

// An item of a list of items: a reference the list hands back unread; 0 is none.
using TKItem = uint32_t;

// A list is used either with the item operations (Append, GetItem, SetItem),
// whose items belong to the caller, or with the string operations, whose
// string cells belong to the list. Nodes and cells live in a list arena: the
// list's own, or one lent by the list's owner, which then reclaims them.
// Out-of-range positions are refusals (none, empty, false), never errors.
//
// A list of strings may instead refer to values held in place (Refer): it
// then has no nodes, reads each value from the held bytes, and takes its
// own copies, in nodes, before its first change. Its cursor then keeps the
// place of the value at the cursor's position, and a walk goes forward only,
// from the cursor or from the first value.
//
// Packed to 4-byte alignment: a table holds one list per record, and 28
// bytes instead of 32 on a 64-bit host save 4 MB a million records.
#pragma pack(push, 4)
class TKList {
 public:
  enum class TStart { None, Anchor, Cursor, Last };

  explicit TKList(TKListArena* sharedArena = nullptr);
  ~TKList();
  TKList(const TKList&) = delete;
  TKList& operator=(const TKList&) = delete;

  int32_t Count() const { return Count_; }
  bool IsEmpty() const { return Last_ == kAnchor; }
  int32_t CursorPos() const { return CursorPos_; }
  TKListArena& Arena() const { return *Arena_; }

  TStart NearestStart(int32_t pos) const;
  // Moves the cursor to `pos`; false, and no move, when it lies outside 1..Count.
  // The cursor is the list's memory of the last access, so reads move it too.
  bool Seek(int32_t pos) const {
    if (IsHeld()) return SeekHeld(pos);
    // Ascending access: the position asked for again, or the next one. Walking
    // from the last node instead would reach the same node.
    if (pos == CursorPos_ && pos > 0) return true;
    if (pos == CursorPos_ + 1 && pos > 1 && pos <= Count_) {
      Cursor_ = Arena_->Node(Cursor_).Next;
      CursorPos_ = pos;
      return true;
    }
    return SeekFar(pos);
  }
  void CursorToLast();
  void Append(TKItem item);
  // Appends `count` items, the i-th the result of `next(i)`, called in order;
  // ends as `count` Appends would, in one pass. When `next` throws, the list
  // is as it was.
  template <class TNext>
  void AddItems(int32_t count, TNext&& next);
  TKItem GetItem(int32_t pos) const;
  // Returns the replaced item, which the caller then owns; none when out of range.
  TKItem SetItem(int32_t pos, TKItem item);
  // Empties the list. Its string cells go with it, as they live in the
  // arena; items of the caller stay the caller's.
  void Clear();

  void AddString(std::string_view value);
  // Appends `count` strings, the i-th the result of `next(i)`, called in order;
  // each result need only live until the next call, and `next` takes nothing
  // from the list's arena. Ends as `count` AddString("") and SetString at
  // each new position in turn would, the cursor on the last, in one pass.
  // When `next` throws, the list is as it was.
  template <class TNext>
  void AddStrings(int32_t count, TNext&& next);
  std::string GetString(int32_t pos) const { return std::string(ViewString(pos)); }
  // Valid until the list changes; empty when out of range.
  std::string_view ViewString(int32_t pos) const {
    if (!Seek(pos)) return std::string_view();
    return IsHeld() ? Held().Text(HeldPiece(), Cursor_)
                    : CellText(Arena_->Node(Cursor_).Data, *Arena_);
  }
  // Like ViewString without moving the cursor, so that several threads may
  // read at once; walks from the nearer end, for a read now and then.
  std::string_view PeekString(int32_t pos) const;
  bool SetString(int32_t pos, std::string_view value);
  // Calls `visit` with each string in order, without moving the cursor: a
  // writer reads every value once, and several threads read at a time.
  // Always inlined, so that the caller's locals that `visit` uses stay in
  // registers rather than in memory that every byte written may alias.
  // One call of `visit` for both kinds of list, so that it is inlined once.
  template <class TVisit>
  __attribute__((always_inline)) void ForEachString(TVisit&& visit) const {
    const int32_t count = Count_;
    if (count <= 0) return;
    const bool held = IsHeld();
    THeldBytes::TWalk values = held ? Held().Walk(HeldPiece(), First_) : THeldBytes::TWalk();
    const TKListArena::TView arena = Arena_->View();
    const TKListNode* node = held ? nullptr : &arena.Node(First_);
    for (uint32_t ref = First_, i = 0;;) {
      visit(held ? values.Next() : CellText(node->Data, arena));
      if (++i == static_cast<uint32_t>(count)) return;
      if (!held) {
        const uint32_t next = node->Next;
        node = arena.Following(node, ref, next);
        ref = next;
      }
    }
  }
  // Position of the first equal string, 0 when none is equal.
  int32_t IndexOfString(std::string_view value) const;

  // Makes this list, empty, stand for the `count` values in its arena's
  // held bytes whose first, a kept value, has its length at offset `at` of
  // piece `piece`. The bytes must hold them whole.
  void Refer(uint32_t piece, uint32_t at, int32_t count);
  // Whether the list reads its values in place.
  bool IsHeld() const { return (Last_ & kHeldMark) != 0; }

 private:
  // The anchor is node reference 0, which no node has: its only link, the
  // first node, is kept here, and every first node's Prev is 0.
  static constexpr uint32_t kAnchor = 0;
  // Held, Last_ is this mark and the piece, First_ the offset of the first
  // value and Cursor_ that of the value at CursorPos_.
  static constexpr uint32_t kHeldMark = TKListArena::kNodeReferences;

  const THeldBytes& Held() const { return *Arena_->Held(); }
  const char* HeldPiece() const { return Held().Piece(Last_ & ~kHeldMark); }
  bool SeekHeld(int32_t pos) const;
  // Takes copies of the held values into nodes of its own, the cursor at
  // the same position; nothing when it has them already.
  void Own() {
    if (IsHeld()) OwnHeld();
  }
  void OwnHeld();

  bool SeekFar(int32_t pos) const;
  uint32_t NewNode(uint32_t data);
  // Links the `count` nodes from `first` to `last`, already linked among
  // themselves, after the last node, and puts the cursor on `last`.
  void Link(uint32_t first, uint32_t last, int32_t count);
  // Moves every node of `other`, a list in the same arena, to the end of this one.
  void Adopt(TKList& other);

  TKListArena* Arena_;
  uint32_t First_ = 0;
  mutable uint32_t Cursor_ = kAnchor;
  uint32_t Last_ = kAnchor;
  mutable int32_t CursorPos_ = 0;
  int32_t Count_ = 0;
};
#pragma pack(pop)
static_assert(sizeof(TKList) <= 28, "a record's list stays small");

template <class TNext>
void TKList::AddStrings(int32_t count, TNext&& next) {
  if (count <= 0) return;
  Own();
  if (count > std::numeric_limits<int32_t>::max() - Count_) throw std::bad_alloc();
  const uint32_t first = Arena_->NewNodeRun(static_cast<uint32_t>(count));
  if (first == 0) {
    // Not room for all of them in the current chunk: one at a time.
    TKList more(Arena_);
    for (int32_t i = 0; i < count; ++i) more.AddString(next(i));
    Adopt(more);
    return;
  }
  TKListNode* nodes = &Arena_->Node(first);
  TKListArena& arena = *Arena_;
  // The cells go into the arena's text room, held here; the arena takes what
  // was used before StoreCell takes bytes of it another way.
  TKListArena::TTextRoom room = arena.TextRoom();
  for (uint32_t i = 0; i < static_cast<uint32_t>(count); ++i) {
    const std::string_view value = next(static_cast<int32_t>(i));
    uint32_t data = 0;
    if (!StoreCellIn(data, value, room)) {
      arena.UseText(room);
      StoreCell(data, value, arena);
      room = arena.TextRoom();
    }
    nodes[i] = TKListNode{data, first + i - 1, first + i + 1};
  }
  arena.UseText(room);
  nodes[count - 1].Next = 0;
  Link(first, first + static_cast<uint32_t>(count) - 1, count);
}

template <class TNext>
void TKList::AddItems(int32_t count, TNext&& next) {
  if (count <= 0) return;
  Own();
  if (count > std::numeric_limits<int32_t>::max() - Count_) throw std::bad_alloc();
  const uint32_t cursor = Cursor_;
  const int32_t cursorPos = CursorPos_;
  const int32_t before = Count_;
  const uint32_t first = Arena_->NewNodeRun(static_cast<uint32_t>(count));
  if (first == 0) {
    // Not room for all of them in the current chunk: one at a time.
    TKList more(Arena_);
    for (int32_t i = 0; i < count; ++i) more.Append(next(i));
    Adopt(more);
  } else {
    TKListNode* nodes = &Arena_->Node(first);
    for (uint32_t i = 0; i < static_cast<uint32_t>(count); ++i) {
      nodes[i] = TKListNode{next(static_cast<int32_t>(i)), first + i - 1, first + i + 1};
    }
    nodes[count - 1].Next = 0;
    Link(first, first + static_cast<uint32_t>(count) - 1, count);
  }
  // Where Appends leave the cursor: where it was, or on the first item added.
  if (cursorPos > 0) {
    Cursor_ = cursor;
    CursorPos_ = cursorPos;
  } else {
    Seek(before + 1);
  }
}

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_LISTS_LIST_H_
