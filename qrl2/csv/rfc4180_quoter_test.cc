/*
 * Feeds rows of separator, value and expected field to a quoter built afresh for each row, and
 * compares the results exactly.
 */
#include "qrl2/csv/rfc4180_quoter.h"

#include <gtest/gtest.h>

namespace qrl2 {
namespace {

// Only the whole separator forces quotes: with "||", a||b is quoted while a|b stays bare.
TEST(TRfc4180Quoter, QuotesOnlyWhatNeedsIt) {
  const struct {
    const char* Separator;
    const char* Value;
    const char* Quoted;
  } cases[] = {
      {",", "", ""},
      {",", "plain; with \\ and n", "plain; with \\ and n"},
      {",", "1,5", "\"1,5\""},
      {",", "say \"hi\"", "\"say \"\"hi\"\"\""},
      {",", "two\r\nlines", "\"two\r\nlines\""},
      {",", "lone\nfeed", "\"lone\nfeed\""},
      {",", "\"", "\"\"\"\""},
      {";", "1,5", "1,5"},
      {";", "a;b", "\"a;b\""},
      {"\t", "a\tb", "\"a\tb\""},
      {"||", "a||b", "\"a||b\""},
      {"||", "a|b", "a|b"},
      {"||", "a\"b", "\"a\"\"b\""},
  };
  for (const auto& c : cases) {
    TRfc4180Quoter quoter(c.Separator);
    // A mismatch prints its value and the loop goes on to the remaining rows.
    EXPECT_EQ(quoter.Quoted(c.Value), c.Quoted) << c.Value;
  }
}

}  // namespace
}  // namespace qrl2
