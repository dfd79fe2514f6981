// Which system the program is built for, for the few rules that differ by
// system above this layer, such as which characters separate folders.
#ifndef CVT2CSV_PLATFORM_SYSTEM_H_
#define CVT2CSV_PLATFORM_SYSTEM_H_

namespace platform {

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

}  // namespace platform

#endif  // CVT2CSV_PLATFORM_SYSTEM_H_
