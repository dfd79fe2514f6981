/*
 * Runs ShownText on a table of texts and compares each result with the exact line expected, at the
 * cut's limit and one character past it.
 */
#include "cvt2csv/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace cvt2csv {
namespace {

TEST(ShownText, SendsNoControlByteAndCutsLongTexts) {
  const std::string forty(kShownCharacters, 'a');
  std::string accents;  // Forty characters of two bytes each.
  for (size_t i = 0; i < kShownCharacters; ++i) accents += "\xC3\xA9";
  // Forty accents are 80 bytes but 40 characters, so they pass uncut; one more brings "...".
  const struct {
    std::string Text;
    std::string Shown;
  } cases[] = {
      {"Metropolis", "Metropolis"},
      {"", ""},
      {"two\r\nConversion complete.", "two??Conversion complete."},
      {"\x1b]0;title\x07\x1b[2J", "?]0;title??[2J"},
      {std::string("a\0b", 3), "a?b"},
      {"\x7F", "?"},
      {forty, forty},
      {forty + "b", forty + "..."},
      {accents, accents},
      {accents + "\xC3\xA9", accents + "..."},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownText(c.Text), c.Shown) << c.Text;
}

}  // namespace
}  // namespace cvt2csv
