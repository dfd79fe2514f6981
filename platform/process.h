// The process: how it starts and is interrupted, the processors it may use,
// and memory straight from the system.
#ifndef CVT2CSV_PLATFORM_PROCESS_H_
#define CVT2CSV_PLATFORM_PROCESS_H_

#include <cstddef>

namespace platform {

// Readies the process, first thing: standard streams that are closed are
// opened on the null device for reading only, so that no file the program
// opens takes their place and a write to them still fails; a file-size limit makes a write fail
// rather than end the process; and an interruption (SIGINT, SIGTERM, SIGHUP; Ctrl+C, Ctrl+Break, a
// closed console window) removes the output file in the making before the process ends with it.
void PrepareProcess();

// While one lives, an interruption waits for its end: a library that makes
// a temporary file and then unlinks it leaves a file behind if stopped in
// between. Not nested.
class TInterruptsDeferred {
 public:
  TInterruptsDeferred();
  ~TInterruptsDeferred();
  TInterruptsDeferred(const TInterruptsDeferred&) = delete;
  TInterruptsDeferred& operator=(const TInterruptsDeferred&) = delete;
};

// From this call on, an interruption that comes once an output has taken its
// name is ignored: the conversion is then done, and ends with its own
// outcome rather than as interrupted. For a run that writes one output.
void EndWithOutcomeOnceWritten();

// A write to a pipe whose reader is gone then fails with TIoError, rather
// than ending the process.
void IgnoreBrokenPipes();

// The processors this process may run on, at least 1.
unsigned UsableProcessors();

// Memory for a large block that lives long, straight from the system's
// pages. Throws std::bad_alloc.
void* AllocateBlock(size_t size);
void ReleaseBlock(void* block, size_t size);
// Has the system give the process the pages of the `size` bytes at `memory`
// in one call, rather than a fault for each page, changing no byte, so that
// another thread may write them meanwhile; nothing where the system offers
// no such call.
void FaultInPages(char* memory, size_t size);
// Whether FaultInPages does anything on this system.
bool FaultsInPages();

}  // namespace platform

#endif  // CVT2CSV_PLATFORM_PROCESS_H_
