// libFuzzer target: escapes arbitrary bytes and checks that undoing the
// escaping, as the README shows it, gives the value back, with every line
// break (CR LF, CR or LF) as CR LF. The first byte is the output separator.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "qrl2/csv/escaper.h"

namespace {

// CR LF, a lone CR and a lone LF all as CR LF.
std::string OneLineBreakForm(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\r' || value[i] == '\n') {
      out += "\r\n";
      if (value[i] == '\r' && i + 1 < value.size() && value[i + 1] == '\n') ++i;
    } else {
      out += value[i];
    }
  }
  return out;
}

// Undoes the escaping of one value; aborts where a separator stands unmarked.
std::string Unescape(std::string_view escaped, char separator) {
  std::string value;
  for (size_t i = 0; i < escaped.size(); ++i) {
    const char c = escaped[i];
    if (c == '\r' || c == '\n' || c == separator || c == ';') std::abort();
    if (c != '\\') {
      value += c;
      continue;
    }
    if (++i == escaped.size()) std::abort();  // A mark with nothing after it.
    value += escaped[i] == 'n' ? std::string("\r\n") : std::string(1, escaped[i]);
  }
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char separator = static_cast<char>(data[0]);
  // The separators that the program refuses, since the escaping writes them.
  if (separator == '\\' || separator == 'n' || separator == '\r' || separator == '\n') return 0;
  const std::string_view value(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string escaped = qrl2::TQrl2ParseCSV().EscapeValue(value, std::string(1, separator));
  if (Unescape(escaped, separator) != OneLineBreakForm(value)) std::abort();
  return 0;
}
