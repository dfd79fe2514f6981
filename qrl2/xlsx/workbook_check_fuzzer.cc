// libFuzzer target: checks arbitrary bytes as a written workbook; whatever
// they hold, the check ends with an answer, reading nothing out of bounds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "qrl2/xlsx/workbook_check.h"
#include "util/memory_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  util::TMemorySource source(std::string_view(reinterpret_cast<const char*>(data), size),
                             1 + size % 13);
  qrl2::xlsx::IsWholeWorkbook(source, 1);
  return 0;
}
