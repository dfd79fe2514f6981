/*
 * Checks ReadNumber text by text and TNumberColumn column by column, each from a table of cases
 * run in one loop. The column cases feed their values in order with records counted from 1, then
 * compare the verdict with the fields that apply to it. A last column, outside the table, checks
 * which record is remembered as the first with a mark.
 */
#include "qrl2/number_form.h"

#include <gtest/gtest.h>

#include <vector>

namespace qrl2 {
namespace {

TEST(ReadNumber, ADecimalThatGivesBackItsDigits) {
  using R = TNumberRead;
  using M = TDecimalMark;
  // Mark and Value count only in rows that read as Number; the other rows fill them with Either
  // and 0.
  const struct {
    const char* Text;
    TNumberRead Read;
    TDecimalMark Mark;
    double Value;
  } cases[] = {
      {"", R::Empty, M::Either, 0},
      {"7.5", R::Number, M::Point, 7.5},
      {"7,5", R::Number, M::Comma, 7.5},
      {"-12", R::Number, M::Either, -12},
      {"0.25", R::Number, M::Point, 0.25},
      {"4.90", R::Number, M::Point, 4.9},
      {"0", R::Number, M::Either, 0},
      {"0.000", R::Number, M::Point, 0},
      {"0.00001", R::Number, M::Point, 0.00001},
      {"123456789012345", R::Number, M::Either, 123456789012345},
      {"1234567890123456", R::TooManyDigits, M::Either, 0},
      {"3.14159265358979", R::Number, M::Point, 3.14159265358979},
      {"3.141592653589793", R::TooManyDigits, M::Either, 0},
      {"0.000123456789012345", R::Number, M::Point, 0.000123456789012345},
      {"1.000000000000000", R::TooManyDigits, M::Either, 0},  // Sixteen given digits.
      {"007", R::NotANumber, M::Either, 0},
      {"00.5", R::NotANumber, M::Either, 0},
      {"+5", R::NotANumber, M::Either, 0},
      {"-0", R::NotANumber, M::Either, 0},
      {"-0.00", R::NotANumber, M::Either, 0},
      {"-0,0", R::NotANumber, M::Either, 0},
      {"-0.5", R::Number, M::Point, -0.5},
      {"N/A", R::NotANumber, M::Either, 0},
      {"1,234.5", R::NotANumber, M::Either, 0},
      {"1.234,5", R::NotANumber, M::Either, 0},
      {"1 234", R::NotANumber, M::Either, 0},
      {" 12", R::NotANumber, M::Either, 0},
      {"12 ", R::NotANumber, M::Either, 0},
      {"1e5", R::NotANumber, M::Either, 0},
      {"7.", R::NotANumber, M::Either, 0},
      {".5", R::NotANumber, M::Either, 0},
      {"-", R::NotANumber, M::Either, 0},
      {"inf", R::NotANumber, M::Either, 0},
  };
  for (const auto& c : cases) {
    TDecimalMark mark = TDecimalMark::Either;
    double value = 0;
    EXPECT_EQ(ReadNumber(c.Text, mark, value), c.Read) << c.Text;
    // A refused text promises nothing about `mark` and `value`, so only the result is compared.
    if (c.Read != R::Number) continue;
    EXPECT_EQ(mark, c.Mark) << c.Text;
    // Compared exactly, not within a tolerance: the conversion must give the same double as the
    // literal in the row.
    EXPECT_EQ(value, c.Value) << c.Text;
  }
}

TEST(NumberColumn, NumericOnlyWhenEveryValueIsANumberInOneForm) {
  using W = TNumberColumn::TWhy;
  // For a numeric column Mark is checked, and for a text column Record and Value; the rest of the
  // row is filler. In the last row "3" sets no mark, "7.5" sets Point at record 2, "2" fits both,
  // and "7,5" at record 4 makes the column text.
  const struct {
    std::vector<const char*> Values;
    TNumberColumn::TWhy Why;
    TDecimalMark Mark;       // Of a numeric column.
    int32_t Record;          // What made it text.
    const char* Value;
  } cases[] = {
      {{"7.7", "4.90", "", "10", "-12"}, W::None, TDecimalMark::Point, 0, ""},
      {{"7,5", "", "8", "4,90"}, W::None, TDecimalMark::Comma, 0, ""},
      {{"1927", "2001"}, W::None, TDecimalMark::Point, 0, ""},  // Integers and reals alike.
      {{"", ""}, W::None, TDecimalMark::Point, 0, ""},
      {{}, W::None, TDecimalMark::Point, 0, ""},
      {{"7.5", "N/A", "x"}, W::NotANumber, TDecimalMark::Point, 2, "N/A"},
      {{"1", "007"}, W::NotANumber, TDecimalMark::Point, 2, "007"},
      {{"1", "-0"}, W::NotANumber, TDecimalMark::Point, 2, "-0"},
      {{"1", "2", "3.141592653589793"}, W::TooManyDigits, TDecimalMark::Point, 3,
       "3.141592653589793"},
      {{"3", "7.5", "2", "7,5"}, W::MixedMarks, TDecimalMark::Point, 4, "7,5"},
  };
  for (const auto& c : cases) {
    TNumberColumn column;
    int32_t record = 0;
    // Empty values advance the record number too, so a reported record is the value's place in the
    // column.
    for (const char* value : c.Values) column.Take(value, ++record);
    // Names the case in a failure message by its last value; back() must not be called on the case
    // with no values.
    const std::string what = c.Values.empty() ? "(none)" : c.Values.back();
    EXPECT_EQ(column.Why(), c.Why) << what;
    EXPECT_EQ(column.Numeric(), c.Why == W::None) << what;
    if (column.Numeric()) {
      EXPECT_EQ(column.Mark(), c.Mark) << what;
    } else {
      EXPECT_EQ(column.Record(), c.Record) << what;
      EXPECT_EQ(column.Value(), c.Value) << what;
    }
  }
  TNumberColumn mixed;
  int32_t record = 0;
  for (const char* value : {"1", "7.5", "7,5"}) mixed.Take(value, ++record);
  // Record 1 is a whole number and has no mark, so the first record of the other form is 2.
  EXPECT_EQ(mixed.MarkRecord(), 2);
  EXPECT_EQ(mixed.MarkValue(), "7.5");
}

}  // namespace
}  // namespace qrl2
