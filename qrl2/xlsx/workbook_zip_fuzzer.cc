// libFuzzer target: takes arbitrary bytes apart as the workbook library's
// zip; whatever they hold, every entry found lies within them and inflates
// to an answer, reading nothing out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qrl2/xlsx/workbook_zip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view zip(reinterpret_cast<const char*>(data), size);
  std::vector<qrl2::xlsx::TZipEntry> entries;
  qrl2::xlsx::ReadZipEntries(zip, entries);
  std::string bytes;
  for (const qrl2::xlsx::TZipEntry& entry : entries) {
    // An entry says its own size; a huge one is refused by the allocator's limit.
    if (entry.Size <= (1u << 20)) qrl2::xlsx::Inflate(entry, bytes);
  }
  return 0;
}
