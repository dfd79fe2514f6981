// libFuzzer target: loads arbitrary bytes as a database file, one record
// after the other, in batches and as a rescue, and escapes what loaded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "qrl2/load/batch_loader.h"
#include "qrl2/load/recovery.h"
#include "qrl2/load/zero_runs.h"
#include "qrl2/qrl2.h"
#include "util/memory_source.h"

namespace {

bool Load(qrl2::TQrl2& table, std::string_view bytes, const qrl2::TLoadPlan& plan) {
  util::TMemorySource source(bytes);
  return table.LoadFromSource(source, plan);
}

bool SameContent(qrl2::TQrl2& a, qrl2::TQrl2& b) {
  if (a.ErrorText() != b.ErrorText() || a.TableName() != b.TableName() ||
      a.CurrentRecord() != b.CurrentRecord() || a.Records().Count() != b.Records().Count() ||
      a.FieldNames().Count() != b.FieldNames().Count()) {
    return false;
  }
  for (int32_t f = 0; f < a.FieldNames().Count(); ++f) {
    if (a.FieldNames().View(f) != b.FieldNames().View(f) ||
        a.FieldTypes().View(f) != b.FieldTypes().View(f)) {
      return false;
    }
  }
  for (int32_t r = 0; r < a.Records().Count(); ++r) {
    const qrl2::TKStringList& x = *a.GetRecord(r);
    const qrl2::TKStringList& y = *b.GetRecord(r);
    if (x.Count() != y.Count()) return false;
    for (int32_t f = 0; f < x.Count(); ++f) {
      if (x.View(f) != y.View(f)) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  qrl2::TQrl2 table;
  bool loaded = Load(table, bytes, qrl2::TLoadPlan{});
  // A refusal always says why; a success never does.
  if (loaded != (table.ErrorCode() == qrl2::kNoError) || loaded != table.ErrorText().empty()) {
    std::abort();
  }
  // Batches of a size the input picks give the same table, or the same refusal.
  qrl2::TQrl2 batched;
  if (Load(batched, bytes, qrl2::TLoadPlan{1 + size % 61}) != loaded ||
      !SameContent(table, batched)) {
    std::abort();
  }
  // A rescue never crashes; of a whole input it gives the same table, and no
  // damage, unless the input holds a blank run (zeros or 0xFF), which is
  // damage to it, or records after those its head counts, which it reads.
  qrl2::TQrl2 rescued;
  {
    util::TMemorySource source(bytes);
    const bool read = rescued.LoadFromSource(source, qrl2::TLoadPlan{}, true);
    const bool blank = !qrl2::FindZeroRuns(bytes, qrl2::ShortestZeroRun(0)).empty() ||
                       !qrl2::FindRuns(bytes, '\xFF', qrl2::kShortestFFRun).empty();
    if (loaded && !blank && table.Recovery().Uncounted == 0 &&
        (!read || !SameContent(table, rescued) || !rescued.Recovery().Damage.empty())) {
      std::abort();
    }
    // More rows than the head counts only where they run on after its count.
    if (loaded && !blank && read && rescued.Records().Count() > rescued.Recovery().Expected &&
        table.Recovery().Uncounted == 0) {
      std::abort();
    }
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
