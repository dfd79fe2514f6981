// libFuzzer target: loads arbitrary bytes as a database file and escapes what loaded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "qrl2/qrl2.h"
#include "util/memory_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qrl2::TQrl2 table;
  util::TMemorySource source(std::string_view(reinterpret_cast<const char*>(data), size));
  bool loaded = table.LoadFromSource(source);
  // A refusal always says why; a success never does.
  if (loaded != (table.ErrorCode() == qrl2::kNoError) || loaded != table.ErrorText().empty()) {
    std::abort();
  }
  if (!loaded) return 0;
  const int32_t fields = table.FieldNames().Count();
  if (table.FieldTypes().Count() != fields) std::abort();
  for (int32_t r = 0; r < table.Records().Count(); ++r) {
    qrl2::TKStringList* record = table.GetRecord(r);
    if (record->Count() != fields) std::abort();
    for (int32_t j = 0; j < fields; ++j) {
      std::string escaped = table.Escaper().EscapeValue(record->View(j));
      if (escaped.find_first_of("\r\n") != std::string::npos) std::abort();
    }
  }
  return 0;
}
