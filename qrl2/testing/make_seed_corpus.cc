// Writes the fuzzer's seed corpus: make_seed_corpus folder
// Valid files of every layout, one damaged file for each refusal, and the
// damaged catalogs that rescues are tested on.
#include <fstream>
#include <iostream>
#include <string>

#include "qrl2/testing/fixtures.h"
#include "qrl2/testing/sample_catalog.h"

namespace {
bool Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}
}  // namespace

int main(int argc, char** argv) {
  using namespace qrl2::testing;
  if (argc != 2) {
    std::cerr << "usage: make_seed_corpus folder\n";
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  bool ok = Write(dir + "sample", BuildFile(SampleCatalog()));
  const TLayout layouts[] = {{1, 1, 0, false}, {0, 1, 0, false}, {0, 1, 0, true}, {7, 3, 0, false}};
  int n = 0;
  for (const TLayout& layout : layouts) {
    ok &= Write(dir + "valid_" + std::to_string(n++), BuildFile(Movies(), layout));
  }
  n = 0;
  for (const TDamagedFile& file : DamagedFiles()) {
    ok &= Write(dir + "damaged_" + std::to_string(n++), file.Bytes);
  }
  n = 0;
  for (const TRescueCase& rescue : RescueCases()) {
    ok &= Write(dir + "rescue_" + std::to_string(n++), rescue.Bytes);
  }
  return ok ? 0 : 1;
}
