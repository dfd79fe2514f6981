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

// Characters that reorder or hide the text around them reach no terminal
// as they are; letters of any script stay.
TEST(ShownText, EscapesFormatCharactersAndKeepsLetters) {
  const struct {
    std::string Text;
    std::string Shown;
  } cases[] = {
      {"\xE2\x80\xAE"
       "evil.exe",
       "\\u202Eevil.exe"},  // A right-to-left override.
      {"\xE2\x81\xA6"
       "a\xE2\x81\xA7"
       "b\xE2\x81\xA8"
       "c\xE2\x81\xA9",
       "\\u2066a\\u2067b\\u2068c\\u2069"},    // Isolates and their end.
      {"\xD8\x9C", "\\u061C"},                // The Arabic letter mark.
      {"ad\xE2\x80\x8Bmin", "ad\\u200Bmin"},  // A zero-width space.
      {"one\xE2\x80\xA8two\xE2\x80\xA9", "one\\u2028two\\u2029"},
      {"\xEF\xBB\xBFTitle", "\\uFEFFTitle"},
      {"\xC2\xAD", "\\u00AD"},
      {"\xF3\xA0\x80\x81", "\\U000E0001"},  // A language tag, beyond the first plane.
      {"\xF0\x93\x90\xBF", "\\U0001343F"},
      // Neighbours of those ranges, and letters of other scripts, stay.
      {"\xE2\x80\x8A\xE2\x80\x90\xE2\x81\xA5\xEF\xBB\xBE",
       "\xE2\x80\x8A\xE2\x80\x90\xE2\x81\xA5\xEF\xBB\xBE"},
      {"Am\xC3\xA9lie \xD0\x96 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xE6\x97\xA5 \xF0\x9F\x8E\xAC",
       "Am\xC3\xA9lie \xD0\x96 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xE6\x97\xA5 \xF0\x9F\x8E\xAC"},
      // Bytes that are no UTF-8 go as they are.
      {"\xE2\x80", "\xE2\x80"},
      {"\xFF\xAE", "\xFF\xAE"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownText(c.Text, nullptr), c.Shown) << c.Text;
  // An escape is one character of the cut, and is never cut in two.
  std::string overrides;
  for (size_t i = 0; i <= kQuotedCharacters; ++i) overrides += "\xE2\x80\xAE";
  std::string shown;
  for (size_t i = 0; i < kQuotedCharacters; ++i) shown += "\\u202E";
  EXPECT_EQ(ShownText(overrides, nullptr), shown + "...");
}

TEST(ShownText, ConvertsFromTheCodePageAndEscapesWhatItCannot) {
  std::unique_ptr<platform::TCharset> cp1252 = platform::TCharset::Open("CP1252");
  std::unique_ptr<platform::TCharset> greek = platform::TCharset::Open("CP1253");
  ASSERT_NE(cp1252, nullptr);
  ASSERT_NE(greek, nullptr);
  EXPECT_EQ(ShownText("Am\xE9lie", cp1252.get()), "Am\xC3\xA9lie");
  EXPECT_EQ(ShownText("Film \x9B"
                      "2J",
                      cp1252.get()),
            "Film \xE2\x80\xBA"
            "2J");
  EXPECT_EQ(ShownText("\x81", cp1252.get()), "\\x81");  // The page's C1 control.
  EXPECT_EQ(ShownText("co\xADop", cp1252.get()), "co\\u00ADop");  // Its soft hyphen.
  EXPECT_EQ(ShownText("a\xAA"
                      "b\x1B",
                      greek.get()),
            "a\\xAAb\\x1B");
  // Every byte without a character, in a long name, shown whole.
  EXPECT_EQ(ShownText(std::string(100000, '\xAA'), greek.get(), kWhole).size(), 400000u);
}

}  // namespace
}  // namespace util
