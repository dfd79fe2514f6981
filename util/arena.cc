#include "util/arena.h"

#include <new>

#include "platform/process.h"

namespace util {
namespace {
// Blocks start small, so that a short list costs little, and double up to a cap.
constexpr size_t kFirstBlockSize = 256;
constexpr size_t kMaxBlockSize = size_t{4} << 20;
// From this size on, blocks come straight from the system's pages.
constexpr size_t kPageBlockSize = size_t{1} << 20;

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

TArena::TArena() = default;
TArena::~TArena() { Reset(); }

void* TArena::AllocateInNewBlock(size_t size, size_t align) {
  if (size > SIZE_MAX / 2) throw std::bad_alloc();
  const size_t needed = size + align;
  // A large piece gets a block of its own, so the current block's free tail is kept.
  const bool ownBlock = needed > kMaxBlockSize / 4;
  size_t blockSize = needed;
  if (!ownBlock) {
    blockSize = NextBlockSize_ == 0 ? kFirstBlockSize : NextBlockSize_;
    if (blockSize < kMaxBlockSize) NextBlockSize_ = blockSize * 2;
    if (blockSize < needed) blockSize = needed;
  }

  // The list of blocks is kept apart from them, so that a block of a power
  // of two holds as many pieces of a smaller power of two.
  Blocks_.reserve(Blocks_.size() + 1);
  char* raw = NewBlock(blockSize);
  Blocks_.push_back(TBlock{raw, blockSize});
  const uintptr_t base = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t start = (base + align - 1) & ~uintptr_t{align - 1};
  if (!ownBlock) {
    Ptr_ = start + size;
    End_ = base + blockSize;
  }
  return reinterpret_cast<void*>(start);
}

void TArena::Reset() {
  for (const TBlock& block : Blocks_) DeleteBlock(block.Memory, block.Size);
  Blocks_.clear();
  Ptr_ = End_ = 0;
  NextBlockSize_ = 0;
}

}  // namespace util
