// libFuzzer target: the XML check answers for any bytes, reading nothing
// out of bounds; and text made safe by the workbook's rule, from any
// characters or any bytes, is always an element's well-formed content.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/charset.h"
#include "qrl2/xlsx/xml_check.h"
#include "qrl2/xlsx/xml_text.h"

namespace {

// The input read as characters, three bytes each, any but a surrogate.
std::string Characters(const uint8_t* data, size_t size) {
  std::string text;
  for (size_t i = 0; i + 3 <= size; i += 3) {
    uint32_t c =
        ((uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2]) % 0x110000;
    if (c >= 0xD800 && c <= 0xDFFF) c -= 0x800;
    platform::AppendUtf8(c, text);
  }
  return text;
}

void MustBeWellFormed(std::string_view safe) {
  std::string document = "<t>";
  qrl2::xlsx::AppendCellXml(safe, document);
  document += "</t>";
  if (!qrl2::xlsx::IsWellFormedXml(document)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  qrl2::xlsx::IsWellFormedXml(bytes);
  MustBeWellFormed(Characters(data, size));
  MustBeWellFormed(qrl2::xlsx::WorkbookText(bytes));
  return 0;
}
