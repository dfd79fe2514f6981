// A folder of the test's own, removed with everything in it when the test ends.
#ifndef CVT2CSV_PLATFORM_TESTING_TEMP_DIR_H_
#define CVT2CSV_PLATFORM_TESTING_TEMP_DIR_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

namespace platform::testing {

class TScopedTempDir {
 public:
  // Named after the running test and a random number, so that two builds'
  // tests, or two runs of one test, never share a folder.
  // In `parent`, the system's temporary folder unless another is named.
  explicit TScopedTempDir(const std::filesystem::path& parent = {}) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name =
        test == nullptr ? "cvt2csv"
                        : std::string("cvt2csv_") + test->test_suite_name() + "_" + test->name();
    Path_ = (parent.empty() ? std::filesystem::temp_directory_path() : parent) /
            (name + "_" + std::to_string(std::random_device()()));
    std::filesystem::remove_all(Path_);
    std::filesystem::create_directories(Path_);
  }
  ~TScopedTempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(Path_, ignored);
  }
  TScopedTempDir(const TScopedTempDir&) = delete;
  TScopedTempDir& operator=(const TScopedTempDir&) = delete;

  const std::filesystem::path& Path() const { return Path_; }

 private:
  std::filesystem::path Path_;
};

}  // namespace platform::testing

#endif  // CVT2CSV_PLATFORM_TESTING_TEMP_DIR_H_
