// The output file in the making, which an interruption removes: the files
// keep it, the process's interruption handler removes it. For the
// implementations only.
#ifndef CVT2CSV_PLATFORM_PENDING_OUTPUT_H_
#define CVT2CSV_PLATFORM_PENDING_OUTPUT_H_

namespace platform {

// Removes the output file in the making, if there is one. Safe in a signal
// handler (POSIX) and on the system's interruption thread (Windows).
void RemovePendingOutput();

}  // namespace platform

#endif  // CVT2CSV_PLATFORM_PENDING_OUTPUT_H_
