#include "qrl2/lists/karena.h"

#include <cstdint>
#include <new>

namespace qrl2 {
namespace {
// Blocks start small, so that a short list costs little, and double up to a cap.
constexpr size_t kFirstBlockSize = 256;
constexpr size_t kMaxBlockSize = 1 << 20;
constexpr size_t kHeaderSize = alignof(std::max_align_t);

char* AlignUp(char* p, size_t align) {
  uintptr_t value = reinterpret_cast<uintptr_t>(p);
  return reinterpret_cast<char*>((value + align - 1) & ~uintptr_t{align - 1});
}
}  // namespace

void* TKArena::Allocate(size_t size, size_t align) {
  if (Ptr_ != nullptr) {
    char* start = AlignUp(Ptr_, align);
    if (start <= End_ && size <= static_cast<size_t>(End_ - start)) {
      Ptr_ = start + size;
      return start;
    }
  }
  return AllocateInNewBlock(size, align);
}

void* TKArena::AllocateInNewBlock(size_t size, size_t align) {
  if (size > SIZE_MAX - kHeaderSize - align) throw std::bad_alloc();
  size_t needed = kHeaderSize + size + align;
  // A large piece gets a block of its own, so the current block's free tail is kept.
  bool ownBlock = needed > kMaxBlockSize / 4;
  size_t blockSize = needed;
  if (!ownBlock) {
    blockSize = NextBlockSize_ == 0 ? kFirstBlockSize : NextBlockSize_;
    if (blockSize < kMaxBlockSize) NextBlockSize_ = blockSize * 2;
    if (blockSize < needed) blockSize = needed;
  }

  char* raw = static_cast<char*>(::operator new(blockSize));
  TBlock* block = reinterpret_cast<TBlock*>(raw);
  block->Next = Blocks_;
  Blocks_ = block;
  char* start = AlignUp(raw + kHeaderSize, align);
  if (!ownBlock) {
    Ptr_ = start + size;
    End_ = raw + blockSize;
  }
  return start;
}

void TKArena::Reset() {
  while (Blocks_ != nullptr) {
    TBlock* next = Blocks_->Next;
    ::operator delete(Blocks_);
    Blocks_ = next;
  }
  Ptr_ = End_ = nullptr;
  NextBlockSize_ = 0;
}

}  // namespace qrl2
