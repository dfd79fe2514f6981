#include "qrl2/testing/sample_catalog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "qrl2/qrl2.h"

namespace qrl2::testing {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

const std::string kExamples = std::string(CVT2CSV_SOURCE_DIR) + "/examples/";

TEST(SampleCatalog, BundledFileIsTheBuildersOutput) {
  EXPECT_EQ(ReadFile(kExamples + "catalog.cvt"), BuildFile(SampleCatalog()))
      << "regenerate it with make_sample_catalog examples/catalog.cvt";
}

TEST(SampleCatalog, ConvertsToTheBundledCsv) {
  TQrl2 table;
  ASSERT_TRUE(table.LoadFromFile(kExamples + "catalog.cvt"));
  EXPECT_EQ(table.Records().Count(), 20);
  const std::string out = (std::filesystem::temp_directory_path() /
                           ("cvt2csv_sample_" + std::to_string(std::random_device()()) + ".csv"))
                              .string();
  ASSERT_TRUE(table.SaveToCSV(out));
  EXPECT_EQ(ReadFile(out), ReadFile(kExamples + "catalog.csv"));
  std::filesystem::remove(out);
}

}  // namespace
}  // namespace qrl2::testing
