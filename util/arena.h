// A bump allocator: memory handed out lives until Reset() or the arena's end.
// Lists carve their nodes and string cells from one, so that a million small
// items cost a few large allocations instead of a million small ones.
#ifndef CVT2CSV_UTIL_ARENA_H_
#define CVT2CSV_UTIL_ARENA_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace util {

class TArena {
 public:
  TArena();
  ~TArena();
  TArena(const TArena&) = delete;
  TArena& operator=(const TArena&) = delete;

  // Memory for `size` bytes aligned to `align` (a power of two, at most that of
  // max_align_t). Throws std::bad_alloc when memory is exhausted.
  void* Allocate(size_t size, size_t align) {
    uintptr_t start = (Ptr_ + align - 1) & ~uintptr_t{align - 1};
    if (Ptr_ != 0 && start <= End_ && size <= End_ - start) {
      Ptr_ = start + size;
      return reinterpret_cast<void*>(start);
    }
    return AllocateInNewBlock(size, align);
  }
  // Releases every block.
  void Reset();

 private:
  struct TBlock {
    char* Memory;
    size_t Size;
  };

  void* AllocateInNewBlock(size_t size, size_t align);

  std::vector<TBlock> Blocks_;
  uintptr_t Ptr_ = 0;  // The free part of the current block.
  uintptr_t End_ = 0;
  size_t NextBlockSize_ = 0;
};

}  // namespace util

#endif  // CVT2CSV_UTIL_ARENA_H_
