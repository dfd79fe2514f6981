// The rule of the line placed on the own error stream, shared by the
// systems' consoles. For the implementations only.
#ifndef CVT2CSV_PLATFORM_PLACED_LINE_H_
#define CVT2CSV_PLATFORM_PLACED_LINE_H_

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// What PlaceLine writes for `text` over a placed line of `placed` columns
// in a terminal `columns` wide (0: not known), and in `placed` how wide the
// line then is. A line one column short of the width: one that fills it
// leaves the cursor waiting to wrap on some terminals. The text is of ASCII
// characters, one column each.
inline std::string PlacedLineBytes(std::string_view text, size_t columns, size_t& placed) {
  if (columns > 1) {
    text = text.substr(0, std::min(text.size(), columns - 1));
    placed = std::min(placed, columns - 1);
  }
  std::string bytes = "\r";
  bytes += text;
  if (text.size() < placed) bytes.append(placed - text.size(), ' ');
  placed = std::max(placed, text.size());
  return bytes;
}

}  // namespace platform

#endif  // CVT2CSV_PLATFORM_PLACED_LINE_H_
