#include "qrl2/lists/karena.h"

#include <new>

#include "platform/platform.h"

namespace qrl2 {
namespace {
// Blocks start small, so that a short list costs little, and double up to a cap.
constexpr size_t kFirstBlockSize = 256;
constexpr size_t kMaxBlockSize = size_t{8} << 20;
// From this size on, blocks come straight from the system's pages.
constexpr size_t kPageBlockSize = size_t{1} << 20;
constexpr size_t kHeaderSize = alignof(std::max_align_t);

char* NewBlock(size_t size) {
  if (size >= kPageBlockSize) return static_cast<char*>(platform::AllocateBlock(size));
  return static_cast<char*>(::operator new(size));
}

void DeleteBlock(void* block, size_t size) {
  if (size >= kPageBlockSize) {
    platform::ReleaseBlock(block, size);
  } else {
    ::operator delete(block);
  }
}
}  // namespace

void* TKArena::AllocateInNewBlock(size_t size, size_t align) {
  if (size > SIZE_MAX / 2) throw std::bad_alloc();
  const size_t needed = kHeaderSize + size + align;
  // A large piece gets a block of its own, so the current block's free tail is kept.
  const bool ownBlock = needed > kMaxBlockSize / 4;
  size_t blockSize = needed;
  if (!ownBlock) {
    blockSize = NextBlockSize_ == 0 ? kFirstBlockSize : NextBlockSize_;
    if (blockSize < kMaxBlockSize) NextBlockSize_ = blockSize * 2;
    if (blockSize < needed) blockSize = needed;
  }

  char* raw = NewBlock(blockSize);
  TBlock* block = new (raw) TBlock{Blocks_, blockSize};
  Blocks_ = block;
  const uintptr_t base = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t start = (base + kHeaderSize + align - 1) & ~uintptr_t{align - 1};
  if (!ownBlock) {
    Ptr_ = start + size;
    End_ = base + blockSize;
  }
  return reinterpret_cast<void*>(start);
}

void TKArena::Reset() {
  while (Blocks_ != nullptr) {
    TBlock* block = Blocks_;
    Blocks_ = block->Next;
    DeleteBlock(block, block->Size);
  }
  Ptr_ = End_ = 0;
  NextBlockSize_ = 0;
}

}  // namespace qrl2
