// libFuzzer target: quotes arbitrary bytes and reads the field back with a
// strict RFC 4180 reader, which must give the value exactly. The first byte
// is the separator.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "qrl2/csv/rfc4180_quoter.h"

namespace {

// One field as RFC 4180 has it; aborts on anything else.
std::string ReadField(std::string_view field, char separator) {
  if (field.empty() || field[0] != '"') {
    for (char c : field) {
      if (c == '"' || c == '\r' || c == '\n' || c == separator) std::abort();
    }
    return std::string(field);
  }
  if (field.size() < 2 || field.back() != '"') std::abort();
  std::string value;
  for (size_t i = 1; i + 1 < field.size(); ++i) {
    if (field[i] == '"') {
      if (i + 2 >= field.size() || field[i + 1] != '"') std::abort();  // A lone inner quote.
      ++i;
    }
    value += field[i];
  }
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char separator = static_cast<char>(data[0]);
  // The separators that the program refuses with --csv.
  if (separator == '"' || separator == '\r' || separator == '\n') return 0;
  const std::string_view value(reinterpret_cast<const char*>(data + 1), size - 1);
  const qrl2::TRfc4180Quoter quoter(std::string(1, separator));
  if (ReadField(quoter.Quoted(value), separator) != value) std::abort();
  return 0;
}
