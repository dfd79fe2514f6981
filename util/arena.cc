#include "util/arena.h"

#include <new>
#include <system_error>
#include <utility>

#include "platform/platform.h"
#include "util/worker_thread.h"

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

// Makes the system give every page of a new block now, rather than when the
// arena first writes it.
void TouchPages(char* block, size_t size) {
  constexpr size_t kPage = 4096;
  for (size_t at = 0; at < size; at += kPage) block[at] = 0;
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
  char* raw = TakeBlock(blockSize);
  Blocks_.push_back(TBlock{raw, blockSize});
  const uintptr_t base = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t start = (base + align - 1) & ~uintptr_t{align - 1};
  if (!ownBlock) {
    Ptr_ = start + size;
    End_ = base + blockSize;
  }
  return reinterpret_cast<void*>(start);
}

char* TArena::TakeBlock(size_t size) {
  if (size != kMaxBlockSize) return NewBlock(size);
  char* block = nullptr;
  if (Prefetcher_) {
    Prefetcher_->Wait();  // Throws the task's std::bad_alloc.
    block = std::exchange(Ready_, nullptr);
  } else {
    try {
      Prefetcher_ = std::make_unique<util::TWorkerThread>();
    } catch (const std::system_error&) {
      // Without a thread to spare, each block is made when it is needed.
    }
  }
  if (block == nullptr) block = NewBlock(size);
  // Nothing is in flight and the task fits in the function object, so this cannot throw.
  if (Prefetcher_) {
    Prefetcher_->Start([this] {
      Ready_ = NewBlock(kMaxBlockSize);
      TouchPages(Ready_, kMaxBlockSize);
    });
  }
  return block;
}

void TArena::ReleaseSpare() {
  if (!Prefetcher_) return;
  try {
    Prefetcher_->Wait();
  } catch (...) {
    // The block was not made, so there is none to release.
  }
  Prefetcher_.reset();
  if (Ready_ != nullptr) DeleteBlock(std::exchange(Ready_, nullptr), kMaxBlockSize);
}

void TArena::Reset() {
  ReleaseSpare();
  for (const TBlock& block : Blocks_) DeleteBlock(block.Memory, block.Size);
  Blocks_.clear();
  Ptr_ = End_ = 0;
  NextBlockSize_ = 0;
}

}  // namespace util
