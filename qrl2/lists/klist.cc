#include "qrl2/lists/klist.h"

#include <cstring>
#include <limits>
#include <new>

#include "qrl2/coding.h"

namespace qrl2 {
namespace {

// How a string node's Data holds its string:
// - null: the empty string, so that empty values cost nothing;
// - an odd value: up to kInlineMax bytes inside the Data field itself, after
//   (or, on a big-endian host, before) a tag byte of (length << 1) | 1;
// - otherwise (cells are even): a cell of a one-byte length, or 255 and a
//   4-byte length, followed by the bytes.
constexpr size_t kInlineMax = sizeof(void*) - 1;
constexpr size_t kLongCell = 255;

size_t TagIndex() { return HostIsLittleEndian() ? 0 : sizeof(void*) - 1; }

std::string_view StringOf(void* const& data) {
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

}  // namespace

TKList::TKList(TKArena* sharedArena)
    : Cursor_(&Anchor_),
      Last_(&Anchor_),
      OwnArena_(sharedArena == nullptr ? std::make_unique<TKArena>() : nullptr),
      Arena_(sharedArena == nullptr ? OwnArena_.get() : sharedArena) {}

TKList::~TKList() { Clear(false); }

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

void* TKList::GetItem(int32_t pos) const { return Seek(pos) ? Cursor_->Data : nullptr; }

void* TKList::SetItem(int32_t pos, void* item) {
  if (!Seek(pos)) return nullptr;
  void* old = Cursor_->Data;
  Cursor_->Data = item;
  return old;
}

void TKList::Clear(bool /*freeItems*/) {
  // Nodes and cells need no release one by one: they live in the arena.
  Anchor_.Next = nullptr;
  Cursor_ = Last_ = &Anchor_;
  CursorPos_ = Count_ = 0;
  if (OwnArena_) OwnArena_->Reset();
}

void TKList::StoreString(void*& data, std::string_view value) {
  if (value.empty()) {
    data = nullptr;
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
    std::memcpy(cell + header, value.data(), value.size());
    data = cell;
  }
}

void TKList::AddString(std::string_view value) {
  void* data;
  StoreString(data, value);
  Append(data);
}

std::string_view TKList::ViewString(int32_t pos) const {
  return Seek(pos) ? StringOf(Cursor_->Data) : std::string_view();
}

bool TKList::SetString(int32_t pos, std::string_view value) {
  if (!Seek(pos)) return false;
  // A replaced cell stays in the arena until the list, or the arena's owner, clears.
  StoreString(Cursor_->Data, value);
  return true;
}

int32_t TKList::IndexOfString(std::string_view value) const {
  for (int32_t pos = 1; pos <= Count_; ++pos) {
    if (ViewString(pos) == value) return pos;
  }
  return 0;
}

}  // namespace qrl2
