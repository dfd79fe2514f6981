// The output's files in the making, which an interruption removes: the files
// keep them, the process's interruption handler removes it. For the
// implementations only.
#ifndef CVT2CSV_PLATFORM_PENDING_OUTPUT_H_
#define CVT2CSV_PLATFORM_PENDING_OUTPUT_H_

namespace platform {

// Removes the output's files in the making, if there are any. Safe in a signal
// handler (POSIX) and on the system's interruption thread (Windows).
void RemovePendingOutput();

// Called, with interruptions deferred, as an output takes its name.
void OutputTookItsName();

}  // namespace platform

#endif  // CVT2CSV_PLATFORM_PENDING_OUTPUT_H_
