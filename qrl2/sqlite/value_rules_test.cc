/*
 * Checks the storage rules on literal inputs: which texts may become SQLite numbers, and how
 * identifiers, column names and table names come out. The calls share no state, but within one
 * ColumnNames call the result for a name depends on the names before it, so their order matters.
 */
#include "qrl2/sqlite/value_rules.h"

#include <gtest/gtest.h>

namespace qrl2::sqlite {
namespace {

TEST(StoredAs, ANumberOnlyWhereItShowsAsTheSameText) {
  const struct {
    const char* Text;
    TStored Stored;
  } cases[] = {
      {"1927", TStored::Integer},
      {"0", TStored::Integer},
      {"-42", TStored::Integer},
      {"9223372036854775807", TStored::Integer},
      {"9223372036854775808", TStored::Text},  // Past 64 bits.
      {"-0", TStored::Text},
      {"007", TStored::Text},
      {"+5", TStored::Text},
      {" 12", TStored::Text},
      {"12 ", TStored::Text},
      {"N/A", TStored::Text},
      {"", TStored::Text},
      {"-", TStored::Text},
      {"7.5", TStored::Real},
      {"-7.5", TStored::Real},
      {"7.0", TStored::Real},
      {"0.5", TStored::Real},
      {"0.0001", TStored::Real},
      {"0.00001", TStored::Text},  // Shown with an exponent.
      {"7.50", TStored::Text},
      {"7.", TStored::Text},
      {".5", TStored::Text},
      {"1e5", TStored::Text},
      {"0.0", TStored::Text},
      {"-0.0", TStored::Text},
      {"123456789012345.0", TStored::Real},
      {"1234567890123456.0", TStored::Text},  // Sixteen digits.
      {"3.14159265358979", TStored::Real},
      {"3.141592653589793", TStored::Text},  // Sixteen significant digits.
      {"1,5", TStored::Text},
  };
  for (const auto& c : cases) {
    int64_t integer = 0;
    double real = 0;
    // The text is streamed so that a failure names its case.
    EXPECT_EQ(StoredAs(c.Text, integer, real), c.Stored) << c.Text;
  }
  int64_t integer = 0;
  double real = 0;
  ASSERT_EQ(StoredAs("-1927", integer, real), TStored::Integer);
  EXPECT_EQ(integer, -1927);
  ASSERT_EQ(StoredAs("7.25", integer, real), TStored::Real);
  // 7.25 is exact in binary, so an exact comparison is right here.
  EXPECT_EQ(real, 7.25);
}

TEST(ColumnNames, EveryNameWorksAndNoneRepeats) {
  EXPECT_EQ(Quoted("Title"), "\"Title\"");
  EXPECT_EQ(Quoted("a \"b\"; DROP"), "\"a \"\"b\"\"; DROP\"");
  // TITLE takes TITLE_2, so title_2 meets that one and becomes title_2_2, and the last title has
  // to go on to 3. The empty name is in fourth place yet gets Field_1: its number is not its
  // position.
  EXPECT_EQ(
      ColumnNames({"Title", "TITLE", "title_2", "", "Year", "title"}),
      (std::vector<std::string>{"Title", "TITLE_2", "title_2_2", "Field_1", "Year", "title_3"}));
  EXPECT_EQ(TableName(""), "Table");
  // The reserved prefix is matched whatever its case.
  EXPECT_EQ(TableName("SQLite_master"), "_SQLite_master");
  EXPECT_EQ(TableName("Films"), "Films");
}

}  // namespace
}  // namespace qrl2::sqlite
