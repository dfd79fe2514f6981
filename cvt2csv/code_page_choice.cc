#include "cvt2csv/code_page_choice.h"

#include "qrl2/code_page_sample.h"
#include "util/code_page_guess.h"

namespace cvt2csv {
namespace {

// How much better another page must read the text to be taken over the
// system's, or over CP1252 where the system has no ANSI page, in bits.
constexpr double kSystemPreferenceBits = 16;
constexpr double kFallbackPreferenceBits = 2;
constexpr uint16_t kFallbackPage = 1252;

}  // namespace

TPageChoice ChoosePage(const qrl2::TQrl2& table) {
  const uint16_t system = platform::SystemAnsiPage();
  const bool bySystem = util::IsCandidatePage(system);
  util::TCodePageGuesser guesser(bySystem ? system : kFallbackPage,
                                 bySystem ? kSystemPreferenceBits : kFallbackPreferenceBits);
  const util::TCodePageGuess guess = qrl2::GuessCodePage(table, guesser);
  TPageChoice choice;
  choice.Name = util::CodePageName(guess.Page);
  choice.Charset = platform::TCharset::Open(choice.Name);
  // Windows names UTF-8 by its number.
  if (!choice.Charset && guess.Page == util::kUtf8Page) {
    choice.Charset = platform::TCharset::Open("CP65001");
  }
  choice.Sure = guess.Sure;
  // A system without that page reads the text as before pages were found.
  if (!choice.Charset) {
    choice.Name = util::CodePageName(kFallbackPage);
    choice.Charset = platform::TCharset::Open(choice.Name);
    choice.Sure = false;
  }
  if (!guess.Sure && guess.RunnerUp != 0) choice.Other = util::CodePageName(guess.RunnerUp);
  const bool kept = guess.Page == system && (guess.Ascii || !guess.Sure);
  choice.Reason = kept          ? TPageReason::System
                  : guess.Ascii ? TPageReason::Ascii
                                : TPageReason::Found;
  return choice;
}

std::string PageInfoLine(const TPageChoice& choice) {
  const char* how = "";
  switch (choice.Reason) {
    case TPageReason::Named:
      how = "named";
      break;
    case TPageReason::Found:
      how = "found from the text";
      break;
    case TPageReason::System:
      how = "the system's";
      break;
    case TPageReason::Ascii:
      how = "any: the text is ASCII";
      break;
  }
  return "Code page: " + choice.Name + " (" + how + ")";
}

std::string UnsurePageLine(const TPageChoice& choice) {
  if (choice.Sure) return {};
  return "The text was read as " + choice.Name +
         ", which it did not plainly show; if letters look wrong, name its page, as --charset=" +
         (choice.Other.empty() ? std::string("CP1250") : choice.Other) + ".";
}

}  // namespace cvt2csv
