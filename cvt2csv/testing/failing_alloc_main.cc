// The program with an allocator that fails one allocation, for fault-injection tests:
//   failing_alloc_cvt2csv K input output [separator]
// makes the K-th allocation of the run throw std::bad_alloc, and reports on
// standard error any allocation of the run that was not released.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "cvt2csv/front_end.h"
#include "util/worker_thread.h"

namespace {
// Atomic, since the program allocates on more than one thread.
long gFailAt = 0;
std::atomic<long> gAllocations{0};
std::atomic<long> gLive{0};
std::atomic<bool> gCounting{false};

void* Allocate(std::size_t size) {
  if (gCounting && ++gAllocations == gFailAt) throw std::bad_alloc();
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  ++gLive;
  return p;
}

void Release(void* p) noexcept {
  if (p == nullptr) return;
  --gLive;
  std::free(p);
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }

int main(int argc, char** argv) {
  if (argc < 2) return 3;
  gFailAt = std::atol(argv[1]);
  argv[1] = argv[0];
  // Every helper thread takes part, on a machine of one processor too.
  util::WantEveryHelper();
  long liveBefore = gLive;
  gCounting = true;
  int code = cvt2csv::Run(argc - 1, argv + 1);
  gCounting = false;
  if (gLive != liveBefore) std::fprintf(stderr, "leaked %ld allocations\n", gLive - liveBefore);
  return code;
}
