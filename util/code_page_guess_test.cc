#include "util/code_page_guess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace util {
namespace {

TCodePageGuess GuessOf(const std::vector<std::string>& texts, uint16_t preferred = 1252,
                       double bits = 2) {
  TCodePageGuesser guesser(preferred, bits);
  for (const std::string& text : texts) guesser.Add(text);
  return guesser.Guess();
}

// A short catalog of each page: a table name, a field name, a few titles
// and names, as a user writes them in that page.
TEST(CodePageGuess, FindsThePageOfShortCatalogs) {
  const struct {
    uint16_t Page;
    std::vector<std::string> Texts;
  } cases[] = {
      {1251,
       {"\xD4\xE8\xEB\xFC\xEC\xFB", "\xCD\xE0\xE7\xE2\xE0\xED\xE8\xE5", "\xC1\xF0\xE0\xF2",
        "\xD1\xF2\xE0\xEB\xEA\xE5\xF0",
        "\xC0\xED\xE4\xF0\xE5\xE9 \xD2\xE0\xF0\xEA\xEE\xE2\xF1\xEA\xE8\xE9"}},
      {1250,
       {"Filmy", "Tytu\xB3", "Popi\xF3\xB3 i diament", "Andrzej Wajda",
        "Cz\xB3owiek z \xBF"
        "elaza"}},
      {1252,
       {"Filme", "Titel", "Das Boot", "Lola rennt", "M\xFCller",
        "Sch\xF6ne Gr\xFC\xDF"
        "e"}},
      {1253,
       {"\xD4\xE1\xE9\xED\xDF\xE5\xF2", "\xD4\xDF\xF4\xEB\xEF\xF2",
        "\xD4\xEF \xE2\xEB\xDD\xEC\xEC\xE1 \xF4\xEF\xF5 \xCF\xE4\xF5\xF3\xF3\xDD\xE1",
        "\xC1\xE3\xE3\xE5\xEB\xFC\xF0\xEF\xF5\xEB\xEF\xF2"}},
      {1254, {"Filmler", "Ba\xFEl\xFDk", "Uzak", "Nuri Bilge Ceylan", "K\xFD\xFE Uykusu"}},
      {1255,
       {"\xF1\xF8\xE8\xE9\xED", "\xEB\xE5\xFA\xF8\xFA",
        "\xE5\xE0\xEC\xF1 \xF2\xED \xE1\xE0\xF9\xE9\xF8", "\xE0\xF8\xE9 \xF4\xE5\xEC\xEE\xEF"}},
      {1256,
       {"\xC3\xDD\xE1\xC7\xE3", "\xC7\xE1\xDA\xE4\xE6\xC7\xE4", "\xC7\xE1\xE3\xE6\xE3\xED\xC7\xC1",
        "\xD4\xC7\xCF\xED \xDA\xC8\xCF \xC7\xE1\xD3\xE1\xC7\xE3"}},
      {1257,
       {"Filmai", "Pavadinimas", "Niekas nenor\xEBjo mirti",
        "Vytautas \xDE"
        "alakevi\xE8ius",
        "Gra\xFEuol\xEB", "Kar\xFEygio \xFEygis"}},
      {1258,
       {"Phim", "Ti\xEAu \xF0\xEA\xCC", "M\xF9i \xF0u \xF0u\xD2 xanh", "Tr\xE2\xCCn Anh H\xF9ng"}},
      {874,
       {"\xC0\xD2\xBE\xC2\xB9\xB5\xC3\xEC", "\xAA\xD7\xE8\xCD\xE0\xC3\xD7\xE8\xCD\xA7",
        "\xC5\xD8\xA7\xBA\xD8\xAD\xC1\xD5\xC3\xD0\xC5\xD6\xA1\xAA\xD2\xB5\xD4",
        "\xCD\xC0\xD4\xAA\xD2\xB5\xD4\xBE\xA7\xC8\xEC"}},
      {932,
       {"\x89"
        "f\x89\xE6",
        "\x91\xE8\x96\xBC", "\x8E\xB5\x90l\x82\xCC\x8E\x98", "\x8D\x95\xE0V\x96\xBE",
        "\x93\x8C\x8B\x9E\x95\xA8\x8C\xEA"}},
      {936,
       {"\xB5\xE7\xD3\xB0", "\xB1\xEA\xCC\xE2", "\xB0\xD4\xCD\xF5\xB1\xF0\xBC\xA7",
        "\xB3\xC2\xBF\xAD\xB8\xE8", "\xBA\xEC\xB8\xDF\xC1\xBB",
        "\xB4\xF3\xBA\xEC\xB5\xC6\xC1\xFD\xB8\xDF\xB8\xDF\xB9\xD2", "\xD5\xC5\xD2\xD5\xC4\xB1",
        "\xBB\xEE\xD7\xC5"}},
      {949,
       {"\xBF\xB5\xC8\xAD", "\xC1\xA6\xB8\xF1", "\xBB\xEC\xC0\xCE\xC0\xC7 \xC3\xDF\xBE\xEF",
        "\xBA\xC0\xC1\xD8\xC8\xA3", "\xBF\xC3\xB5\xE5\xBA\xB8\xC0\xCC"}},
      {950,
       {"\xB9q\xBCv",
        "\xBC\xD0\xC3"
        "D",
        "\xB4"
        "d\xB1\xA1\xAB\xB0\xA5\xAB",
        "\xABJ\xA7\xB5\xBD\xE5", "\xAA\xD7\xAA\xEA\xC2\xC3\xC0s"}},
  };
  for (const auto& c : cases) {
    const TCodePageGuess guess = GuessOf(c.Texts);
    EXPECT_EQ(guess.Page, c.Page) << c.Texts[0];
    EXPECT_FALSE(guess.Ascii);
    EXPECT_TRUE(guess.Sure) << c.Page << " margin " << guess.MarginBits;
  }
}

TEST(CodePageGuess, TellsAsciiUtf8AndTooLittleText) {
  // ASCII: every page reads it alike, so the preferred one stands, surely.
  TCodePageGuess guess = GuessOf({"Films", "Title", "Metropolis"}, 1251, 16);
  EXPECT_TRUE(guess.Ascii);
  EXPECT_TRUE(guess.Sure);
  EXPECT_EQ(guess.Page, 1251);
  // Valid UTF-8 beyond ASCII is UTF-8.
  guess = GuessOf({"Films", "Am\xC3\xA9lie", "\xD0\x91\xD1\x80\xD0\xB0\xD1\x82"});
  EXPECT_EQ(guess.Page, kUtf8Page);
  EXPECT_TRUE(guess.Sure);
  // Mostly ASCII with a few Western names: CP1252, which pages that read
  // the same letters the same way do not contradict.
  guess = GuessOf({"Films", "Title", "Director", "Metropolis", "Fritz Lang", "Am\xE9lie",
                   "Jean-Pierre Jeunet", "La Dolce Vita", "Fran\xE7ois Truffaut"});
  EXPECT_EQ(guess.Page, 1252);
  EXPECT_TRUE(guess.Sure) << guess.MarginBits;
  // One letter cannot tell CP1252's "\xE9" from CP1251's: not sure, and the
  // other page is named.
  guess = GuessOf({"\xE9"});
  EXPECT_EQ(guess.Page, 1252);
  EXPECT_FALSE(guess.Sure);
  EXPECT_NE(guess.RunnerUp, 0);
}

TEST(CodePageGuess, KeepsThePreferredPageUnlessTheTextPlainlyReadsBetter) {
  // A Russian name among ASCII keeps a preferred CP1251 ...
  const std::vector<std::string> russian = {"Films", "\xC1\xF0\xE0\xF2"};
  EXPECT_EQ(GuessOf(russian, 1251, 16).Page, 1251);
  // A Western name that the preferred CP1251 is kept for is not sure, and
  // names CP1252.
  const TCodePageGuess kept = GuessOf({"Caf\xE9"}, 1251, 16);
  EXPECT_EQ(kept.Page, 1251);
  EXPECT_FALSE(kept.Sure);
  EXPECT_EQ(kept.RunnerUp, 1252);
  // ... and CP1252 preferred weakly gives way to a plainly Russian text.
  EXPECT_EQ(GuessOf({"\xD1\xF2\xE0\xEB\xEA\xE5\xF0", "\xC1\xF0\xE0\xF2"}, 1252, 2).Page, 1251);
  // A plainly Greek text overrules a preferred CP1251.
  EXPECT_EQ(GuessOf({"\xD4\xE1\xE9\xED\xDF\xE5\xF2", "\xD4\xDF\xF4\xEB\xEF\xF2",
                     "\xC1\xE3\xE3\xE5\xEB\xFC\xF0\xEF\xF5\xEB\xEF\xF2"},
                    1251, 16)
                .Page,
            1253);
}

TEST(CodePageGuess, HasEnoughOnceTheSampleIsFull) {
  TCodePageGuesser guesser(1252, 2);
  const std::string line(1000, 'a');
  for (int i = 0; i < 1000; ++i) guesser.Add(line);
  EXPECT_FALSE(guesser.Enough());  // ASCII is no sample.
  const std::string accented = line + "\xE9";
  for (size_t added = 0; added < TCodePageGuesser::kSampleBytes; added += accented.size()) {
    EXPECT_FALSE(guesser.Enough());
    guesser.Add(accented);
  }
  EXPECT_TRUE(guesser.Enough());
}

}  // namespace
}  // namespace util
