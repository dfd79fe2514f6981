// The program against damaged files, exhausted memory and failing output:
// it never crashes, never claims success for a partial result, and says what
// happened in one line.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "cvt2csv/testing/e2e_fixture.h"
#include "qrl2/testing/fixtures.h"

namespace {

using namespace cvt2csv::testing;
using platform::testing::TRunOptions;
using platform::testing::TRunResult;
using qrl2::testing::BuildFile;
using qrl2::testing::Movies;
using qrl2::testing::TLayout;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

const std::string kRefused = kBanner + "Cannot load database.\r\n";
const std::string kDamaged = kRefused + "damaged.cvt ends early or is damaged.\r\n";
const std::string kRecordsDamaged = kRefused +
                                    "damaged.cvt ends early or is damaged: --recover writes the "
                                    "records that can still be read.\r\n";
const std::string kOutOfMemory = kBanner + "Database conversion error: Out of memory\r\n";

class Cvt2CsvFaults : public Cvt2Csv {};

// The loader's tests cut and change files at every byte, in process; here
// the real program shows one of each.
TEST_F(Cvt2CsvFaults, CutOrChangedFilesAreConvertedOrRefused) {
  const std::string file = BuildFile(Movies(), TLayout{0});
  std::string changed = file;
  changed[28] = '\x7F';  // The high byte of the field count: more fields than bytes.
  const struct {
    std::string Bytes;
    std::string Stdout;
  } cases[] = {
      {file.substr(0, file.size() - 3), kRecordsDamaged}, {changed, kDamaged}, {file, kConverted}};
  for (const auto& c : cases) {
    WriteFile(Dir_ / "damaged.cvt", c.Bytes);
    fs::remove(Dir_ / "out.csv");
    TConsoleRun result = Run({"damaged.cvt", "out.csv"});
    EXPECT_EQ(result.Words, c.Stdout);
    EXPECT_EQ(result.ExitCode, c.Stdout == kConverted ? 0 : 1);
    EXPECT_EQ(fs::exists(Dir_ / "out.csv"), c.Stdout == kConverted);
  }
}

TEST_F(Cvt2CsvFaults, EveryFailedAllocationIsReported) {
  // A small table, and one large enough that every worker thread takes part:
  // past 8 MiB, so that it is loaded in batches on helper threads, its lines
  // made on several threads and its output written from another. The
  // program takes every helper it may have, whatever the machine's processors.
  qrl2::testing::TTable large = Movies();
  large.Records.assign(130000, {"A title that takes some room", "1999", "A note\r\nof two lines"});
  for (const qrl2::testing::TTable& table : {Movies(), large}) {
    WriteFile(Dir_ / "movies.cvt", BuildFile(table));
    if (table.Records.size() > 2) {
      ASSERT_GT(fs::file_size(Dir_ / "movies.cvt"), 8u << 20) << "below the batched load";
    }
    int failures = 0;
    for (int k = 1;; ++k) {
      ASSERT_LT(k, 100000) << "the run never completes";
      fs::remove(Dir_ / "out.csv");
      TConsoleRun result =
          Run({std::to_string(k), "movies.cvt", "out.csv"}, {}, CVT2CSV_FAILING_ALLOC_BINARY);
      // A report of an allocation not released would follow the words.
      if (result.Words == kConverted) break;  // The run needs fewer than k allocations.
      ++failures;
      ASSERT_EQ(result.Words, kOutOfMemory) << "allocation " << k;
      ASSERT_EQ(result.ExitCode, 1) << "allocation " << k;
    }
    EXPECT_GT(failures, 10);
  }
}

TEST_F(Cvt2CsvFaults, LargeFileUnderAMemoryLimitRunsOutCleanly) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
  if (kWindows) GTEST_SKIP() << "address-space limits are a POSIX feature";
  qrl2::testing::TTable table = Movies();
  table.Records.assign(200000, {"A title of some length", "1999", "A note\r\nof two lines"});
  WriteFile(Dir_ / "large.cvt", BuildFile(table));
  TRunOptions limited;
  limited.AddressSpaceLimit = 32 << 20;
  TConsoleRun result = Run({"large.cvt", "out.csv"}, limited);
  EXPECT_EQ(result.Words, kOutOfMemory);
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_FALSE(fs::exists(Dir_ / "out.csv"));
  // The same file converts without the limit.
  EXPECT_EQ(Run({"large.cvt", "out.csv"}).Words, kConverted);
}

// Among them tiny files that claim 2^31-1 records, fields or a 2 GiB string.
TEST_F(Cvt2CsvFaults, DamagedFilesAreRefusedInLittleMemory) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
  if (kWindows) GTEST_SKIP() << "address-space limits are a POSIX feature";
  TRunOptions limited;
  limited.AddressSpaceLimit = 256 << 20;
  for (const qrl2::testing::TDamagedFile& file : qrl2::testing::DamagedFiles()) {
    WriteFile(Dir_ / "damaged.cvt", file.Bytes);
    TConsoleRun result = Run({"damaged.cvt", "out.csv"}, limited);
    // The outcome, and one line that says why.
    EXPECT_EQ(result.Words.substr(0, kRefused.size()), kRefused) << file.What;
    EXPECT_EQ(result.Words.find("\r\n", kRefused.size()), result.Words.size() - 2) << file.What;
    EXPECT_EQ(result.ExitCode, 1) << file.What;
    EXPECT_FALSE(fs::exists(Dir_ / "out.csv")) << file.What;
  }
}

// A writable file in a folder that takes no new files cannot be replaced
// either, since its output is made beside it; a read-only file is not replaced.
TEST_F(Cvt2CsvFaults, ReadOnlyFolderOrFileGetsNoFileAndSaysWhy) {
  if (kWindows) GTEST_SKIP() << "Windows has no read-only folders";
  fs::create_directory(Dir_ / "locked");
  WriteFile(Dir_ / "locked" / "earlier.csv", "earlier");
  fs::permissions(Dir_ / "locked" / "earlier.csv", fs::perms::all);
  WriteFile(Dir_ / "readonly.csv", "earlier");
  fs::permissions(Dir_ / "readonly.csv",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(Dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec |
                                       fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(Dir_, fs::perms::all, fs::perm_options::add);
  TRunOptions user;
  user.Unprivileged = true;
  auto folderRefused = [](const std::string& name) {
    return "The folder of " + name +
           " takes no new files: the output is first written there under a temporary name, "
           "and then takes its own.\r\n";
  };
  const struct {
    const char* Output;
    std::string Reason;
  } cases[] = {
      {"locked/out.csv", folderRefused("locked/out.csv")},
      {"locked/earlier.csv", folderRefused("locked/earlier.csv")},
      {"readonly.csv", "readonly.csv may not be written: it is read-only or access is denied.\r\n"},
  };
  for (const auto& c : cases) {
    TConsoleRun result = Run({"in.cvt", c.Output}, user);
    EXPECT_EQ(result.Words, kBanner + "Cannot write CSV file.\r\n" + c.Reason) << c.Output;
    EXPECT_EQ(result.ExitCode, 1) << c.Output;
  }
  EXPECT_FALSE(fs::exists(Dir_ / "locked" / "out.csv"));
  EXPECT_EQ(ReadFile(Dir_ / "locked" / "earlier.csv"), "earlier");
  EXPECT_EQ(ReadFile(Dir_ / "readonly.csv"), "earlier");
}

TEST_F(Cvt2CsvFaults, InputIsNeverChanged) {
  WriteFile(Dir_ / "movies.cvt", BuildFile(Movies()));
  const fs::file_time_type old = fs::last_write_time(Dir_ / "movies.cvt") - std::chrono::hours(24);
  fs::last_write_time(Dir_ / "movies.cvt", old);
  EXPECT_EQ(Run({"movies.cvt", "out.csv"}).Words, kConverted);
  if (HasFullDevice()) {
    EXPECT_EQ(Run({"movies.cvt", kFullDevice}).ExitCode, 1);
  }
  EXPECT_EQ(ReadFile(Dir_ / "movies.cvt"), BuildFile(Movies()));
  EXPECT_EQ(fs::last_write_time(Dir_ / "movies.cvt"), old);
}

}  // namespace
