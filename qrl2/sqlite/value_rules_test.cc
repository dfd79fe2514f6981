/*
 * Checks quoting, column naming and table naming on names that clash or are reserved.
 */
#include "qrl2/sqlite/value_rules.h"

#include <gtest/gtest.h>

namespace qrl2::sqlite {
namespace {

TEST(ColumnNames, EveryNameWorksAndNoneRepeats) {
  EXPECT_EQ(Quoted("Title"), "\"Title\"");
  EXPECT_EQ(Quoted("a \"b\"; DROP"), "\"a \"\"b\"\"; DROP\"");
  // "TITLE" has already taken "title_2" in folded form, so the field really named that becomes
  // "title_2_2", and the last "title" moves on to 3.
  EXPECT_EQ(
      ColumnNames({"Title", "TITLE", "title_2", "", "Year", "title"}),
      (std::vector<std::string>{"Title", "TITLE_2", "title_2_2", "Field_1", "Year", "title_3"}));
  EXPECT_EQ(TableName(""), "Table");
  EXPECT_EQ(TableName("SQLite_master"), "_SQLite_master");
  EXPECT_EQ(TableName("Films"), "Films");
  EXPECT_EQ(TableName("CVT2CSV_Fields"), "_CVT2CSV_Fields");
}

}  // namespace
}  // namespace qrl2::sqlite
