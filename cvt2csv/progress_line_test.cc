/*
 * Compares ProgressText with the exact line expected for each stage, including work without a
 * known total.
 */
#include "cvt2csv/progress_line.h"

#include <gtest/gtest.h>

namespace cvt2csv {
namespace {

TEST(ProgressText, SaysTheStageAndHowFarItHasCome) {
  struct TCase {
    util::TStage Stage;
    int64_t Done, Total;
    const char* Text;
  };
  // Percentages are cut, not rounded: 999 of 1,000 is 99%, and 1,234,567 of 10,000,000 is 12%. The
  // counts of 3,000,000,000 do not fit in 32 bits.
  const TCase cases[] = {
      {util::TStage::None, 5, 10, ""},
      {util::TStage::Reading, 0, 0, "Reading the catalog: 0 records"},
      {util::TStage::Reading, 1234567, 10000000,
       "Reading the catalog: 1,234,567 of 10,000,000 records (12%)"},
      {util::TStage::Writing, 999, 1000, "Writing: 999 of 1,000 records (99%)"},
      {util::TStage::Writing, 3000000000, 3000000000,
       "Writing: 3,000,000,000 of 3,000,000,000 records (100%)"},
      {util::TStage::Checking, 0, 0, "Checking the workbook"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(ProgressText(c.Stage, c.Done, c.Total), c.Text);
  }
}

}  // namespace
}  // namespace cvt2csv
