// The name of an output's file in the making, for the implementations only.
#ifndef CVT2CSV_PLATFORM_TEMPORARY_NAME_H_
#define CVT2CSV_PLATFORM_TEMPORARY_NAME_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The longest name of one folder entry that every system takes, in bytes of
// UTF-8: 255 on POSIX systems, 255 UTF-16 units (never more bytes) on Windows.
constexpr size_t kMostNameBytes = 255;

// `prefix` + `base` + `suffix`, `base` cut at the start of a character where
// the whole would pass kMostNameBytes, so that any name a target may have
// gives a temporary name the system takes.
inline std::string TemporaryName(std::string_view prefix, std::string_view base,
                                 std::string_view suffix) {
  const size_t room = kMostNameBytes - prefix.size() - suffix.size();
  if (base.size() > room) {
    size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
    base = base.substr(0, cut);
  }
  return std::string(prefix) + std::string(base) + std::string(suffix);
}

}  // namespace platform

#endif  // CVT2CSV_PLATFORM_TEMPORARY_NAME_H_
