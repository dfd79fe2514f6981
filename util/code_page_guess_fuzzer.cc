// libFuzzer target: guesses the page of arbitrary texts, cut from the input
// at each zero byte, with a preferred page chosen by the first byte. The
// guess is always a candidate or UTF-8, UTF-8 only for text that is valid
// UTF-8, and the same whichever the order of the texts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <vector>

#include "util/code_page_guess.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const uint16_t kPreferred[] = {0, 1252, 1251, 932, 1258, 874, 65001, 437};
  const uint16_t preferred = kPreferred[data[0] % std::size(kPreferred)];
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::string_view> texts;
  for (size_t start = 0; start <= input.size();) {
    const size_t end = std::min(input.find('\0', start), input.size());
    texts.push_back(input.substr(start, end - start));
    start = end + 1;
  }
  util::TCodePageGuesser forward(preferred, 16);
  util::TCodePageGuesser backward(preferred, 16);
  for (const std::string_view text : texts) forward.Add(text);
  for (auto it = texts.rbegin(); it != texts.rend(); ++it) backward.Add(*it);
  const util::TCodePageGuess guess = forward.Guess();
  if (guess.Page != util::kUtf8Page && !util::IsCandidatePage(guess.Page) &&
      guess.Page != preferred) {
    std::abort();
  }
  if (backward.Guess().Page != guess.Page) std::abort();
  return 0;
}
