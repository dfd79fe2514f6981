// Damages a generated catalog as the input says (see RandomDamage) and
// checks that the rescue keeps its promise: every row written is a record of
// the catalog, every record lost lies in or beside a stretch told (but for
// those a cut at a record's end took, which the bytes may not show). With
// DUMP=name in the environment, writes name.whole.cvt and name.damaged.cvt.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "qrl2/load/batch_loader.h"
#include "qrl2/qrl2.h"
#include "qrl2/testing/random_damage.h"
#include "qrl2/testing/rescue_promise.h"
#include "util/memory_source.h"

namespace {

void Write(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const qrl2::testing::TRandomDamage damage = qrl2::testing::RandomDamage(data, size);
  if (const char* dump = std::getenv("DUMP")) {
    Write(std::string(dump) + ".whole.cvt", damage.Whole);
    Write(std::string(dump) + ".damaged.cvt", damage.Bytes);
  }
  qrl2::TQrl2 rescued;
  util::TMemorySource source(damage.Bytes);
  if (!rescued.LoadFromSource(source, qrl2::TLoadPlan{}, true)) return 0;  // The head is gone.
  if (damage.Unframed) return 0;
  // The records a cut at a record's end took are not looked for.
  const std::vector<std::vector<std::string>> held(
      damage.Records.begin(),
      damage.Records.begin() + static_cast<std::ptrdiff_t>(damage.BeforeTheEnd));
  const std::string broken = qrl2::testing::BrokenPromise(held, damage.Count, rescued);
  if (!broken.empty()) {
    std::fprintf(stderr, "%s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
