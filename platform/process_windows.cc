#include <windows.h>

#include <new>

#include "platform/pending_output.h"
#include "platform/process.h"

namespace platform {
namespace {

// Runs on a thread of its own while the rest of the process goes on; the
// file was opened with FILE_SHARE_DELETE, so it goes when the process ends.
BOOL WINAPI RemovePending(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
    RemovePendingOutput();
  }
  return FALSE;  // The system's own handling ends the process.
}

}  // namespace

void PrepareProcess() { ::SetConsoleCtrlHandler(RemovePending, TRUE); }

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

}  // namespace platform
