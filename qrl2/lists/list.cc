/*
 * Reaches and changes items through First_, Last_ and Cursor_, which are node references or, once
 * Refer has set the top bit of Last_, places in the arena's held bytes. Seek keeps Cursor_ and
 * CursorPos_ in step, even in const methods, while PeekString touches neither. Append, SetItem and
 * SetString call Own first, so that held values become nodes before a node is written.
 */
#include "qrl2/lists/list.h"

#include <cstdint>
#include <limits>
#include <new>

namespace qrl2 {

TKList::TKList(TKListArena* sharedArena)
    : Arena_(sharedArena == nullptr ? new TKListArena(TKListArena::TOwner::OneList) : sharedArena) {
}

TKList::~TKList() {
  Clear();
  if (Arena_->IsOneListsOwn()) delete Arena_;
}

// A cursor at position 0 is never chosen, as its distance, pos, is one more than the anchor's.
// With 10 items and the cursor at 5, position 8 is 7, 3 and 2 steps from anchor, cursor and last
// node, so Last wins.
TKList::TStart TKList::NearestStart(int32_t pos) const {
  if (pos < 1 || pos > Count_) return TStart::None;
  // 64-bit, so that no difference of two positions can overflow.
  int64_t fromAnchor = int64_t{pos} - 1;
  int64_t fromCursor = int64_t{pos} - CursorPos_;
  if (fromCursor < 0) fromCursor = -fromCursor;
  int64_t fromLast = int64_t{Count_} - pos;
  if (fromCursor <= fromAnchor) return fromCursor <= fromLast ? TStart::Cursor : TStart::Last;
  return fromAnchor <= fromLast ? TStart::Anchor : TStart::Last;
}

bool TKList::SeekFar(int32_t pos) const {
  const TKListArena& arena = *Arena_;
  switch (NearestStart(pos)) {
    case TStart::None:
      return false;
    case TStart::Anchor:
      Cursor_ = First_;
      for (int32_t i = 1; i < pos; ++i) Cursor_ = arena.Node(Cursor_).Next;
      break;
    case TStart::Cursor:
      // CursorPos_ keeps the old position until after the switch, so at most one of these loops
      // runs.
      for (int32_t i = CursorPos_; i < pos; ++i) Cursor_ = arena.Node(Cursor_).Next;
      for (int32_t i = CursorPos_; i > pos; --i) Cursor_ = arena.Node(Cursor_).Prev;
      break;
    case TStart::Last:
      Cursor_ = Last_;
      for (int32_t i = Count_; i > pos; --i) Cursor_ = arena.Node(Cursor_).Prev;
      break;
  }
  CursorPos_ = pos;
  return true;
}

bool TKList::SeekHeld(int32_t pos) const {
  if (pos < 1 || pos > Count_) return false;
  const THeldBytes& held = Held();
  const char* piece = HeldPiece();
  // Values are found from the one before, so a walk only goes forward.
  int32_t from = 1;
  uint32_t at = First_;
  if (CursorPos_ > 0 && CursorPos_ <= pos) {
    from = CursorPos_;
    at = Cursor_;
  }
  for (; from < pos; ++from) at = held.NextValue(piece, at, from);
  Cursor_ = at;
  CursorPos_ = pos;
  return true;
}

void TKList::Refer(uint32_t piece, uint32_t at, int32_t count) {
  // Without values the mark must not be set, or IsEmpty would be false for a list of none.
  if (count <= 0) return;
  First_ = at;
  Last_ = kHeldMark | piece;
  Count_ = count;
  Cursor_ = kAnchor;
  CursorPos_ = 0;
}

void TKList::OwnHeld() {
  const THeldBytes& held = Held();
  const char* piece = HeldPiece();
  const uint32_t first = First_;
  const uint32_t last = Last_;
  const uint32_t cursor = Cursor_;
  const int32_t cursorPos = CursorPos_;
  const int32_t count = Count_;
  // With the mark gone from Last_, the Own inside AddStrings does nothing instead of coming back
  // here. The piece had to be found above, while Last_ still named it.
  First_ = 0;
  Cursor_ = Last_ = kAnchor;
  CursorPos_ = Count_ = 0;
  try {
    uint32_t at = first;
    AddStrings(count, [&](int32_t i) {
      // `i` counts from 0, so it is also the 1-based position of the value at `at`, which
      // NextValue takes.
      if (i > 0) at = held.NextValue(piece, at, i);
      return held.Text(piece, at);
    });
  } catch (...) {
    // The nodes taken stay in the arena until it is reset, as a replaced cell does.
    First_ = first;
    Last_ = last;
    Cursor_ = cursor;
    CursorPos_ = cursorPos;
    Count_ = count;
    throw;
  }
  // AddStrings left the cursor on the last node, and the saved one is a byte offset, so only its
  // position can be restored.
  if (cursorPos > 0) {
    Seek(cursorPos);
  } else {
    Cursor_ = kAnchor;
    CursorPos_ = 0;
  }
}

void TKList::CursorToLast() {
  // Held, Last_ names a piece rather than a value, so the last value has to be walked to.
  if (IsHeld()) {
    Seek(Count_);
    return;
  }
  if (IsEmpty()) {
    Cursor_ = kAnchor;
    CursorPos_ = 0;
    Count_ = 0;
  } else {
    Cursor_ = Last_;
    CursorPos_ = Count_;
  }
}

uint32_t TKList::NewNode(uint32_t data) {
  if (Count_ == std::numeric_limits<int32_t>::max()) throw std::bad_alloc();
  const uint32_t ref = Arena_->NewNode();
  Arena_->Node(ref) = TKListNode{data, Last_, 0};
  if (Last_ == kAnchor) {
    First_ = ref;
  } else {
    Arena_->Node(Last_).Next = ref;
  }
  Last_ = ref;
  ++Count_;
  return ref;
}

void TKList::Append(TKItem item) {
  Own();
  NewNode(item);
  if (CursorPos_ <= 0) CursorToLast();
}

void TKList::Link(uint32_t first, uint32_t last, int32_t count) {
  // Replaces a provisional link: AddStrings sets each Prev one reference back, which for the run's
  // first node need not be this list's last. The Next of `last` must already be 0.
  Arena_->Node(first).Prev = Last_;
  if (Last_ == kAnchor) {
    First_ = first;
  } else {
    Arena_->Node(Last_).Next = first;
  }
  Last_ = last;
  Count_ += count;
  Cursor_ = last;
  CursorPos_ = Count_;
}

void TKList::Adopt(TKList& other) {
  if (other.IsEmpty()) return;
  Link(other.First_, other.Last_, other.Count_);
  other.First_ = 0;
  other.Cursor_ = other.Last_ = kAnchor;
  other.CursorPos_ = other.Count_ = 0;
}

TKItem TKList::GetItem(int32_t pos) const { return Seek(pos) ? Arena_->Node(Cursor_).Data : 0; }

TKItem TKList::SetItem(int32_t pos, TKItem item) {
  // Refused before Own, so that a bad position does not make a held list copy its values.
  if (pos < 1 || pos > Count_) return 0;
  Own();
  if (!Seek(pos)) return 0;
  uint32_t& data = Arena_->Node(Cursor_).Data;
  const TKItem old = data;
  data = item;
  return old;
}

void TKList::Clear() {
  // Nodes and cells need no release one by one: they live in the arena.
  First_ = 0;
  Cursor_ = Last_ = kAnchor;
  CursorPos_ = Count_ = 0;
  if (Arena_->IsOneListsOwn()) Arena_->Reset();
}

void TKList::AddString(std::string_view value) {
  uint32_t data = 0;
  StoreCell(data, value, *Arena_);
  Append(data);
}

std::string_view TKList::PeekString(int32_t pos) const {
  if (pos < 1 || pos > Count_) return {};
  if (IsHeld()) {
    const THeldBytes& held = Held();
    const char* piece = HeldPiece();
    uint32_t at = First_;
    for (int32_t p = 1; p < pos; ++p) at = held.NextValue(piece, at, p);
    return held.Text(piece, at);
  }
  uint32_t node = First_;
  if (pos - 1 <= Count_ - pos) {
    for (int32_t p = 1; p < pos; ++p) node = Arena_->Node(node).Next;
  } else {
    node = Last_;
    for (int32_t p = Count_; p > pos; --p) node = Arena_->Node(node).Prev;
  }
  return CellText(Arena_->Node(node).Data, *Arena_);
}

bool TKList::SetString(int32_t pos, std::string_view value) {
  if (pos < 1 || pos > Count_) return false;
  Own();
  // Seek has to follow Own, which turns Cursor_ from a byte offset into a node reference.
  if (!Seek(pos)) return false;
  // A replaced cell stays in the arena until the list, or the arena's owner, clears.
  StoreCell(Arena_->Node(Cursor_).Data, value, *Arena_);
  return true;
}

int32_t TKList::IndexOfString(std::string_view value) const {
  // After the first, each position is one step on. The cursor ends on the match, or on the last
  // item without one.
  for (int32_t pos = 1; pos <= Count_; ++pos) {
    if (ViewString(pos) == value) return pos;
  }
  return 0;
}

}  // namespace qrl2
