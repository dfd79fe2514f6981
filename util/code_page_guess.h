// The code page a catalog's text was most likely written in, found from the
// text's own bytes by letter-sequence tables compiled in
// (util/code_page_tables.h). The candidates are the Windows ANSI pages 874,
// 932, 936, 949, 950 and 1250 to 1258, and UTF-8.
#ifndef CVT2CSV_UTIL_CODE_PAGE_GUESS_H_
#define CVT2CSV_UTIL_CODE_PAGE_GUESS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "util/code_page_tables.h"

namespace util {

constexpr uint16_t kUtf8Page = 65001;

struct TCodePageGuess {
  // The page; the preferred one when no byte is beyond ASCII, which every
  // candidate reads alike; kUtf8Page for UTF-8.
  uint16_t Page = 0;
  bool Ascii = true;  // No byte beyond ASCII was seen.
  // Whether another candidate that reads the text otherwise scored plainly
  // worse; always for ASCII and for UTF-8.
  bool Sure = true;
  // The best of the candidates that read the text otherwise, 0 for none.
  uint16_t RunnerUp = 0;
  // How much less likely the text is in RunnerUp than in Page, in bits,
  // leaving the preference out: below zero where Page was kept for it.
  double MarginBits = 0;
};

// Takes texts (names and values) one by one and tells their page.
class TCodePageGuesser {
 public:
  // The text in `preferred` (a candidate, or 0 for none) is kept unless
  // another reads it better by `preferenceBits`; among candidates that read
  // the text alike, `preferred` is taken.
  TCodePageGuesser(uint16_t preferred, double preferenceBits);

  // Adds one text; texts are never joined, each starts and ends a word.
  void Add(std::string_view text);
  // Whether more text would no longer change the answer: kSampleBytes of
  // text beyond ASCII have been added.
  bool Enough() const { return Sampled_ >= kSampleBytes; }
  TCodePageGuess Guess() const;

  // Bytes of texts holding a byte beyond ASCII that are weighed at most.
  static constexpr size_t kSampleBytes = 16 * 1024;
  // A margin from which a guess is sure.
  static constexpr double kSureBits = 8;

 private:
  static constexpr size_t kCandidates = kSingleBytePageCount + kDoubleBytePageCount;

  uint16_t Preferred_;
  int64_t Preference_;                       // In eighths of a bit.
  std::array<int64_t, kCandidates> Cost_{};  // In eighths of a bit, single-byte first.
  std::array<bool, 128> Seen_{};             // Bytes 0x80 to 0xFF seen.
  bool Utf8_ = true;                         // Every text so far is valid UTF-8.
  size_t Sampled_ = 0;
};

// Whether `page` is one of the candidates other than UTF-8.
bool IsCandidatePage(uint16_t page);

// "CP1251", or "UTF-8" for kUtf8Page.
std::string CodePageName(uint16_t page);

}  // namespace util

#endif  // CVT2CSV_UTIL_CODE_PAGE_GUESS_H_
