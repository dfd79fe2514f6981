#include "qrl2/lists/list.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

namespace qrl2 {

TKList::TKList(util::TArena* sharedArena)
    : Cursor_(&Anchor_),
      Last_(&Anchor_),
      OwnArena_(sharedArena == nullptr ? std::make_unique<util::TArena>() : nullptr),
      Arena_(sharedArena == nullptr ? OwnArena_.get() : sharedArena) {}

TKList::~TKList() { Clear(); }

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
  switch (NearestStart(pos)) {
    case TStart::None:
      return false;
    case TStart::Anchor:
      Cursor_ = Anchor_.Next;
      for (int32_t i = 1; i < pos; ++i) Cursor_ = Cursor_->Next;
      break;
    case TStart::Cursor:
      for (int32_t i = CursorPos_; i < pos; ++i) Cursor_ = Cursor_->Next;
      for (int32_t i = CursorPos_; i > pos; --i) Cursor_ = Cursor_->Prev;
      break;
    case TStart::Last:
      Cursor_ = Last_;
      for (int32_t i = Count_; i > pos; --i) Cursor_ = Cursor_->Prev;
      break;
  }
  CursorPos_ = pos;
  return true;
}

void TKList::CursorToLast() {
  if (IsEmpty()) {
    Cursor_ = &Anchor_;
    CursorPos_ = 0;
    Count_ = 0;
  } else {
    Cursor_ = Last_;
    CursorPos_ = Count_;
  }
}

void TKList::Append(void* item) {
  if (Count_ == std::numeric_limits<int32_t>::max()) throw std::bad_alloc();
  void* memory = Arena_->Allocate(sizeof(TKListNode), alignof(TKListNode));
  TKListNode* node = new (memory) TKListNode{item, Last_, nullptr};
  Last_->Next = node;
  Last_ = node;
  ++Count_;
  if (CursorPos_ <= 0) CursorToLast();
}

void TKList::AddEmptyStrings(int32_t count) {
  if (count <= 0) return;
  if (count > std::numeric_limits<int32_t>::max() - Count_ ||
      static_cast<size_t>(count) > SIZE_MAX / sizeof(TKListNode)) {
    throw std::bad_alloc();
  }
  // An empty string is a null Data, so the nodes are all there is to make.
  TKListNode* nodes = static_cast<TKListNode*>(
      Arena_->Allocate(sizeof(TKListNode) * static_cast<size_t>(count), alignof(TKListNode)));
  TKListNode* last = Last_;
  for (int32_t i = 0; i < count; ++i) {
    TKListNode* node = new (&nodes[i]) TKListNode{nullptr, last, nullptr};
    last->Next = node;
    last = node;
  }
  Last_ = last;
  Count_ += count;
  // As after the first of single appends to an empty list.
  if (CursorPos_ <= 0) {
    Cursor_ = &nodes[0];
    CursorPos_ = 1;
  }
}

void* TKList::GetItem(int32_t pos) const { return Seek(pos) ? Cursor_->Data : nullptr; }

void* TKList::SetItem(int32_t pos, void* item) {
  if (!Seek(pos)) return nullptr;
  void* old = Cursor_->Data;
  Cursor_->Data = item;
  return old;
}

void TKList::Clear() {
  // Nodes and cells need no release one by one: they live in the arena.
  Anchor_.Next = nullptr;
  Cursor_ = Last_ = &Anchor_;
  CursorPos_ = Count_ = 0;
  if (OwnArena_) OwnArena_->Reset();
}

void TKList::AddString(std::string_view value) {
  void* data;
  StoreCell(data, value, *Arena_);
  Append(data);
}

bool TKList::SetString(int32_t pos, std::string_view value) {
  if (!Seek(pos)) return false;
  // A replaced cell stays in the arena until the list, or the arena's owner, clears.
  StoreCell(Cursor_->Data, value, *Arena_);
  return true;
}

int32_t TKList::IndexOfString(std::string_view value) const {
  for (int32_t pos = 1; pos <= Count_; ++pos) {
    if (ViewString(pos) == value) return pos;
  }
  return 0;
}

}  // namespace qrl2
