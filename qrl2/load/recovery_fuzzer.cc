// Damages a generated catalog as the input says (see RandomDamage) and
// checks that the rescue gives what weighing every reading of its bytes
// gives (at the rule's cost of a stretch, and at a smaller one that leaves
// several stretches in these small files), and, for damage of the kinds it
// promises to, keeps its promise: every row written is a record of the
// catalog, every record lost lies in or beside a stretch told (but for those
// a cut at a record's end took, which the bytes may not show). With
// DUMP=name in the environment, writes name.whole.cvt and name.damaged.cvt.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "qrl2/load/batch_loader.h"
#include "qrl2/load/recovery.h"
#include "qrl2/qrl2.h"
#include "qrl2/testing/random_damage.h"
#include "qrl2/testing/rescue_promise.h"
#include "qrl2/testing/rescue_reference.h"
#include "util/memory_source.h"

namespace {

void Write(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

void Fail(const std::string& why) {
  std::fprintf(stderr, "%s\n", why.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const qrl2::testing::TRandomDamage damage = qrl2::testing::RandomDamage(data, size);
  if (const char* dump = std::getenv("DUMP")) {
    Write(std::string(dump) + ".whole.cvt", damage.Whole);
    Write(std::string(dump) + ".damaged.cvt", damage.Bytes);
  }
  if (damage.Bytes.size() < damage.RecordsAt) return 0;  // The head is gone.
  const std::string_view records = std::string_view(damage.Bytes).substr(damage.RecordsAt);
  const auto fileSize = static_cast<int64_t>(damage.Bytes.size());
  for (const int64_t stretchCost : {qrl2::kStretchCost, static_cast<int64_t>(16 + size % 113)}) {
    const qrl2::TRecovered rescued = qrl2::RecoverRecords(records, damage.Count, damage.Fields,
                                                          true, fileSize, false, stretchCost);
    // Where there are too many readings to weigh within a fuzzer's run, the
    // reference gives none.
    const auto reference = qrl2::testing::ReferenceRescue(
        records, damage.Count, damage.Fields, true, fileSize, false, stretchCost, 100000);
    if (!reference) continue;
    const std::string different = qrl2::testing::Difference(rescued, *reference);
    if (!different.empty()) Fail(different);
  }
  qrl2::TQrl2 rescued;
  util::TMemorySource source(damage.Bytes);
  if (!rescued.LoadFromSource(source, qrl2::TLoadPlan{}, true)) return 0;
  if (damage.Unframed || !damage.Promised) return 0;
  // The records a cut at a record's end took are not looked for.
  const std::vector<std::vector<std::string>> held(
      damage.Records.begin(),
      damage.Records.begin() + static_cast<std::ptrdiff_t>(damage.BeforeTheEnd));
  const std::string broken = qrl2::testing::BrokenPromise(held, damage.Count, rescued);
  if (!broken.empty()) Fail(broken);
  return 0;
}
