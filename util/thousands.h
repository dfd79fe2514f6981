// Counts as people read them in a message.
#ifndef CVT2CSV_UTIL_THOUSANDS_H_
#define CVT2CSV_UTIL_THOUSANDS_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace util {

// The digits in groups of three: 1,048,576.
inline std::string Thousands(uint64_t count) {
  std::string digits = std::to_string(count);
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

}  // namespace util

#endif  // CVT2CSV_UTIL_THOUSANDS_H_
