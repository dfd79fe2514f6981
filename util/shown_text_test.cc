/*
 * Checks that text quoted in a message comes out escaped, cut and converted. The first test passes
 * no charset, so its bytes count as UTF-8 already. The second opens two code pages and reaches
 * both ways of converting: the whole text at once and, where that fails, a character at a time.
 */
#include "util/shown_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/charset.h"

namespace util {
namespace {

TEST(ShownText, SendsNoControlCharacterAndCutsLongTexts) {
  const std::string sixty(kQuotedCharacters, 'a');
  std::string accents;  // Sixty characters of two bytes each.
  for (size_t i = 0; i < kQuotedCharacters; ++i) accents += "\xC3\xA9";
  const struct {
    std::string Text;
    std::string Shown;
  } cases[] = {
      {"Metropolis", "Metropolis"},
      {"", ""},
      {"two\r\nConversion complete.", "two\\x0D\\x0AConversion complete."},
      {"\x1b]0;title\x07\x1b[2J", "\\x1B]0;title\\x07\\x1B[2J"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x7F", "\\x7F"},
      {"\xC2\x9B"
       "2J",
       "\\x9B2J"},  // A C1 control, as UTF-8.
      {sixty, sixty},
      {sixty + "b", sixty + "..."},
      {accents, accents},
      {accents + "\xC3\xA9", accents + "..."},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownText(c.Text, nullptr), c.Shown) << c.Text;
  // With kWhole nothing is cut, so no dots are added to the length.
  EXPECT_EQ(ShownText(std::string(100000, 'n'), nullptr, kWhole).size(), 100000u);
}

TEST(ShownText, ConvertsFromTheCodePageAndEscapesWhatItCannot) {
  std::unique_ptr<platform::TCharset> cp1252 = platform::TCharset::Open("CP1252");
  std::unique_ptr<platform::TCharset> greek = platform::TCharset::Open("CP1253");
  ASSERT_NE(cp1252, nullptr);
  ASSERT_NE(greek, nullptr);
  EXPECT_EQ(ShownText("Am\xE9lie", cp1252.get()), "Am\xC3\xA9lie");
  // CP1252 has a printing character at 9B, U+203A, so the byte is converted and not escaped. The
  // literal is split because the hex escape would take in the 2 as a digit.
  EXPECT_EQ(ShownText("Film \x9B"
                      "2J",
                      cp1252.get()),
            "Film \xE2\x80\xBA"
            "2J");
  EXPECT_EQ(ShownText("\x81", cp1252.get()), "\\x81");  // The page's C1 control.
  // CP1253 has no character at AA, so converting the whole text fails.
  EXPECT_EQ(ShownText("a\xAA"
                      "b\x1B",
                      greek.get()),
            "a\\xAAb\\x1B");
  // Every byte without a character, in a long name, shown whole.
  EXPECT_EQ(ShownText(std::string(100000, '\xAA'), greek.get(), kWhole).size(), 400000u);
}

}  // namespace
}  // namespace util
