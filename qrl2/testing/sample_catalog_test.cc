/*
 * Compares the bundled catalog with the bytes built from the sample table, so neither can change
 * alone.
 */
#include "qrl2/testing/sample_catalog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace qrl2::testing {
namespace {

std::string ReadFile(const std::string& path) {
  // Binary mode keeps CR LF pairs as stored; a file that fails to open reads as empty.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

const std::string kExamples = std::string(CVT2CSV_SOURCE_DIR) + "/examples/";

TEST(SampleCatalog, BundledFileIsTheBuildersOutput) {
  EXPECT_EQ(ReadFile(kExamples + "catalog.cvt"), BuildFile(SampleCatalog()))
      << "regenerate it with make_sample_catalog examples/catalog.cvt";
}

}  // namespace
}  // namespace qrl2::testing
