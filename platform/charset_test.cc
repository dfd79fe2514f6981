// What every system's code-page conversion must give alike.
#include "platform/charset.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/system.h"

namespace platform {
namespace {

TEST(TCharset, ConvertsEachTextWholeAndTheSameEverywhere) {
  const struct {
    const char* Name;
    std::string Text;
    std::string Utf8;
    bool PosixOnly;
  } cases[] = {
      {"CP1252", "Am\xE9lie \x80", "Am\xC3\xA9lie \xE2\x82\xAC", false},
      // Bytes the Windows pages leave unassigned are the C1 controls of that number.
      {"CP1252", "\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D", false},
      {"windows-1250", "\x81", "\xC2\x81", false},
      // A letter that a combining mark might follow is not held back at the end.
      {"CP1258", "Title", "Title", false},
      {"CP1255", "Year", "Year", false},
      {"CP932", "\x89\x66\x89\xE6", "\xE6\x98\xA0\xE7\x94\xBB", false},
      {"TCVN5712-1", "Director", "Director", true},
      // One byte gives up to 12 bytes of UTF-8.
      {"TSCII", std::string(40, '\x82'), "", true},
      {"TSCII", "\x82:\x82",
       "\xE0\xAE\xB8\xE0\xAF\x8D\xE0\xAE\xB0\xE0\xAF\x80:"
       "\xE0\xAE\xB8\xE0\xAF\x8D\xE0\xAE\xB0\xE0\xAF\x80",
       true},
      {"CP1252", "", "", false},
  };
  // A text whose output outgrows its first room part way: the same letters.
  std::string tscii;
  std::string tsciiUtf8;
  for (int i = 0; i < 40; ++i) {
    tscii += "a\x82:";
    tsciiUtf8 += "a\xE0\xAE\xB8\xE0\xAF\x8D\xE0\xAE\xB0\xE0\xAF\x80:";
  }
  if (!kWindows) {
    std::unique_ptr<TCharset> charset = TCharset::Open("TSCII");
    std::string out;
    size_t bad = 99;
    ASSERT_TRUE(charset->ToUtf8(tscii, out, bad)) << bad;
    EXPECT_EQ(out, tsciiUtf8);
  }
  for (const auto& c : cases) {
    if (c.PosixOnly && kWindows) continue;
    std::unique_ptr<TCharset> charset = TCharset::Open(c.Name);
    ASSERT_NE(charset, nullptr) << c.Name;
    std::string out = "old";
    size_t bad = 99;
    ASSERT_TRUE(charset->ToUtf8(c.Text, out, bad)) << c.Name << " at " << bad;
    if (!c.Utf8.empty() || c.Text.empty()) {
      EXPECT_EQ(out, c.Utf8) << c.Name;
    } else {
      EXPECT_GT(out.size(), 4 * c.Text.size()) << c.Name;
    }
  }
}

TEST(TCharset, NamesTheByteThatHasNoCharacter) {
  const struct {
    const char* Name;
    std::string Text;
    size_t Offset;
  } cases[] = {
      {"CP1253", "ab\xAA", 2},  // Unassigned outside 0x80 to 0x9F.
      {"CP1253", "\xAA", 0},
      {"CP932", "ok\x81", 2},  // A lead byte that the text ends after.
  };
  for (const auto& c : cases) {
    std::unique_ptr<TCharset> charset = TCharset::Open(c.Name);
    ASSERT_NE(charset, nullptr) << c.Name;
    std::string out;
    size_t bad = 99;
    EXPECT_FALSE(charset->ToUtf8(c.Text, out, bad)) << c.Name;
    EXPECT_EQ(bad, c.Offset) << c.Name;
  }
  EXPECT_EQ(TCharset::Open("NO-SUCH-CODE-PAGE"), nullptr);
}

// No output may hold a NUL character: a workbook cell would end there.
TEST(TCharset, RefusesATextThatConvertsToANul) {
  if (kWindows) GTEST_SKIP() << "the Windows pages that convert here give no NUL";
  const std::string utf7 = "UTF-7";
  std::unique_ptr<TCharset> charset = TCharset::Open(utf7);
  ASSERT_NE(charset, nullptr);
  std::string out;
  try {
    charset->ToUtf8OrThrow("a+AAA-b", out, [] { return std::string("Record 1, field Notes"); });
    ADD_FAILURE() << "converted to " << out.size() << " bytes";
  } catch (const TCharsetError& failure) {
    EXPECT_EQ(failure.what(),
              "Record 1, field Notes: converted from " + utf7 + ", the text holds a NUL character");
  }
  EXPECT_EQ(charset->ToUtf8OrThrow("a+AGE-b", out, [] { return std::string(); }), "aab");
}

}  // namespace
}  // namespace platform
