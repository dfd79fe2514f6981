#include <windows.h>

#include <atomic>
#include <new>

#include "platform/console.h"
#include "platform/pending_output.h"
#include "platform/process.h"
#include "platform/testing/console_event.h"

namespace platform {
namespace {

// The exit code of a console program ended by Ctrl+C.
constexpr UINT kInterruptedExitCode = 0xC000013A;

// Whether interruptions wait; the handler's own thread waits for them.
std::atomic<bool> gDeferring{false};
// Whether a written output ends interruptions, and whether one was written.
std::atomic<bool> gEndWithOutcome{false};
std::atomic<bool> gWritten{false};

// Runs on a thread of its own while the rest of the process goes on. Every
// open of the file in the making allows its deletion, so it goes when the
// process ends, here, at once, with the code of an interrupted program
// (a library's thread could otherwise still be writing for a while, and
// the system's own handling left some exit codes 0).
BOOL WINAPI RemovePending(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
    return FALSE;
  }
  while (gDeferring.load()) ::Sleep(1);
  // The conversion is done: it ends with its own outcome.
  if (gWritten.load()) return TRUE;
  ErasePlacedLine(true);
  RemovePendingOutput();
  ::TerminateProcess(::GetCurrentProcess(), kInterruptedExitCode);
  return TRUE;
}

}  // namespace

TInterruptsDeferred::TInterruptsDeferred() { gDeferring = true; }
TInterruptsDeferred::~TInterruptsDeferred() { gDeferring = false; }

void PrepareProcess() { ::SetConsoleCtrlHandler(RemovePending, TRUE); }

void EndWithOutcomeOnceWritten() { gEndWithOutcome = true; }

void OutputTookItsName() {
  if (gEndWithOutcome.load()) gWritten = true;
}

namespace testing {

void DeliverConsoleEvent(unsigned long event) { RemovePending(event); }

}  // namespace testing

void IgnoreBrokenPipes() {}  // A write to a closed pipe fails here anyway.

unsigned UsableProcessors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  unsigned count = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) {
    for (; process != 0; process &= process - 1) ++count;
  }
  return count > 0 ? count : 1;
}

void* AllocateBlock(size_t size) {
  void* block = ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void ReleaseBlock(void* block, size_t /*size*/) { ::VirtualFree(block, 0, MEM_RELEASE); }

void FaultInPages(char* /*memory*/, size_t /*size*/) {}

bool FaultsInPages() { return false; }

}  // namespace platform
