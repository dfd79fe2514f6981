#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <initializer_list>
#include <new>
#include <thread>

#include "platform/console.h"
#include "platform/pending_output.h"
#include "platform/process.h"

namespace platform {
namespace {

// Whether interruptions wait, and the one that came meanwhile (0: none).
volatile sig_atomic_t gDeferring = 0;
volatile sig_atomic_t gDeferred = 0;
// Whether a written output ends interruptions (EndWithOutcomeOnceWritten).
bool gEndWithOutcome = false;

// Runs in a signal handler: only async-signal-safe calls.
void RemovePendingAndDie(int signal) {
  if (gDeferring != 0) {
    gDeferred = signal;
    return;
  }
  ErasePlacedLine(true);
  RemovePendingOutput();
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

TInterruptsDeferred::TInterruptsDeferred() { gDeferring = 1; }

TInterruptsDeferred::~TInterruptsDeferred() {
  gDeferring = 0;
  if (gDeferred != 0) RemovePendingAndDie(gDeferred);
}

void PrepareProcess() {
  // Read-only, so that a write to a stream that was closed still fails as
  // it would have: a CSV sent to a closed standard output is not lost unseen.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      int null = ::open("/dev/null", O_RDONLY);
      if (null >= 0 && null != fd) {
        ::dup2(null, fd);
        ::close(null);
      }
    }
  }
  ::signal(SIGXFSZ, SIG_IGN);
  struct sigaction action = {};
  action.sa_handler = RemovePendingAndDie;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old;
    // A signal that the caller ignores (nohup) stays ignored.
    if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

void EndWithOutcomeOnceWritten() { gEndWithOutcome = true; }

void OutputTookItsName() {
  if (!gEndWithOutcome) return;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::signal(signal, SIG_IGN);
  gDeferred = 0;
}

void IgnoreBrokenPipes() { ::signal(SIGPIPE, SIG_IGN); }

unsigned UsableProcessors() {
#ifdef CPU_COUNT
  // Those the process is bound to, which may be fewer than the machine has.
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&set));
  }
#endif
  const unsigned count = std::thread::hardware_concurrency();
  return count > 0 ? count : 1;
}

void* AllocateBlock(size_t size) {
  void* block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // No huge-page advice: a virtual machine that hands freed memory back to
  // its host faults each fresh huge page in slowly, and a table written
  // once gains little from fewer faults.
  if (block == MAP_FAILED) throw std::bad_alloc();
  return block;
}

void ReleaseBlock(void* block, size_t size) { ::munmap(block, size); }

void FaultInPages(char* memory, size_t size) {
#ifdef MADV_POPULATE_WRITE
  const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<uintptr_t>(memory);
  const uintptr_t first = (begin + page - 1) & ~(page - 1);
  const uintptr_t end = (begin + size) & ~(page - 1);
  // A refusal (a system before the call) leaves the pages to their faults.
  if (first < end) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
  (void)memory;
  (void)size;
#endif
}

bool FaultsInPages() {
#ifdef MADV_POPULATE_WRITE
  return true;
#else
  return false;
#endif
}

}  // namespace platform
