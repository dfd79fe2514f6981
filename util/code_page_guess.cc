#include "util/code_page_guess.h"

#include <algorithm>

#include "platform/charset.h"

namespace util {
namespace {

// The cost of a byte that the page has no character for, or that no
// character of a double-byte page can begin with there.
constexpr int64_t kNoCharacterCost = 24 * 8;

bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

bool IsUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    const size_t size = platform::Utf8CharacterSize(text, i);
    if (size == 0) return false;
    const auto second = static_cast<unsigned char>(text[i + 1]);
    // No overlong form, no surrogate, nothing beyond U+10FFFF.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90)) {
      return false;
    }
    i += size;
  }
  return true;
}

int64_t SingleByteCost(const TSingleBytePage& page, std::string_view text) {
  int64_t cost = 0;
  int before = kBoundarySymbol;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    int symbol;
    if (byte >= 0x80) {
      const uint8_t own = page.Symbol[byte - 0x80];
      if (own == kNoCharacter) {
        cost += kNoCharacterCost;
        symbol = kOtherSymbol;
      } else {
        symbol = own;
        if (own == kOtherSymbol) cost += page.OtherCost;
      }
    } else {
      const int lower = byte | 0x20;
      symbol = lower >= 'a' && lower <= 'z' ? kFirstLetterSymbol + (lower - 'a') : kBoundarySymbol;
    }
    // Into ASCII only from beyond it: the table has no cost of ASCII after ASCII.
    if (symbol >= kOtherSymbol || before >= kOtherSymbol) cost += page.Cost[before][symbol];
    before = symbol;
  }
  return before >= kOtherSymbol ? cost + page.Cost[before][kBoundarySymbol] : cost;
}

// Whether `byte` may begin, and `trail` end, a character of two bytes in `page`.
bool IsLead(uint16_t page, unsigned char byte) {
  if (page == 932) return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
  return byte >= 0x81 && byte <= 0xFE;
}

bool IsTrail(uint16_t page, unsigned char byte) {
  switch (page) {
    case 932:
      return byte >= 0x40 && byte <= 0xFC && byte != 0x7F;
    case 949:
      return (byte >= 0x41 && byte <= 0x5A) || (byte >= 0x61 && byte <= 0x7A) ||
             (byte >= 0x81 && byte <= 0xFE);
    case 950:
      return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0xA1 && byte <= 0xFE);
    default:
      return byte >= 0x40 && byte <= 0xFE && byte != 0x7F;
  }
}

int64_t CharacterCost(const TDoubleBytePage& page, uint16_t character) {
  const uint16_t* end = page.Characters + page.Count;
  const uint16_t* at = std::lower_bound(page.Characters, end, character);
  if (at != end && *at == character) return page.Costs[at - page.Characters];
  return page.OtherCost[(character >> 8) & 0x7F];
}

int64_t DoubleByteCost(const TDoubleBytePage& page, std::string_view text) {
  int64_t cost = 0;
  int before = kBoundarySymbol;
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const int symbol = byte >= 0x80 ? 2 : ((byte | 0x20) >= 'a' && (byte | 0x20) <= 'z') ? 1 : 0;
    // Only from a character beyond ASCII, as for a single-byte page.
    if (before == 2) cost += page.Step[before][symbol];
    before = symbol;
    if (byte < 0x80) {
      ++i;
    } else if (page.Number == 932 && byte >= 0xA1 && byte <= 0xDF) {
      cost += CharacterCost(page, byte);  // A katakana of one byte.
      ++i;
    } else if (IsLead(page.Number, byte) && i + 1 < text.size() &&
               IsTrail(page.Number, static_cast<unsigned char>(text[i + 1]))) {
      cost += CharacterCost(
          page, static_cast<uint16_t>(byte << 8 | static_cast<unsigned char>(text[i + 1])));
      i += 2;
    } else {
      cost += kNoCharacterCost;
      ++i;
    }
  }
  return before == 2 ? cost + page.Step[before][0] : cost;
}

// The page most catalogs are in, which is named where others read alike.
constexpr uint16_t kMostCommonPage = 1252;

uint16_t NumberOf(size_t candidate) {
  return candidate < kSingleBytePageCount
             ? kSingleBytePages[candidate].Number
             : kDoubleBytePages[candidate - kSingleBytePageCount].Number;
}

}  // namespace

TCodePageGuesser::TCodePageGuesser(uint16_t preferred, double preferenceBits)
    : Preferred_(preferred), Preference_(static_cast<int64_t>(preferenceBits * 8)) {}

void TCodePageGuesser::Add(std::string_view text) {
  if (IsAscii(text)) return;
  Sampled_ += text.size();
  Utf8_ = Utf8_ && IsUtf8(text);
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) Seen_[byte - 0x80] = true;
  }
  for (size_t i = 0; i < kSingleBytePageCount; ++i) {
    Cost_[i] += SingleByteCost(kSingleBytePages[i], text);
  }
  for (size_t i = 0; i < kDoubleBytePageCount; ++i) {
    Cost_[kSingleBytePageCount + i] += DoubleByteCost(kDoubleBytePages[i], text);
  }
}

TCodePageGuess TCodePageGuesser::Guess() const {
  TCodePageGuess guess;
  guess.Page = Preferred_ != 0 ? Preferred_ : 1252;
  if (Sampled_ == 0) return guess;
  guess.Ascii = false;
  if (Utf8_) {
    guess.Page = kUtf8Page;
    return guess;
  }
  // Whether two candidates give every byte seen the same character.
  auto alike = [this](size_t a, size_t b) {
    if (a == b) return true;
    if (a >= kSingleBytePageCount || b >= kSingleBytePageCount) return false;
    for (size_t k = 0; k < Seen_.size(); ++k) {
      if (!Seen_[k]) continue;
      const uint16_t u = kSingleBytePages[a].Unicode[k];
      if (u == 0 || u != kSingleBytePages[b].Unicode[k]) return false;
    }
    return true;
  };
  std::array<int64_t, kCandidates> cost = Cost_;
  for (size_t i = 0; i < kCandidates; ++i) {
    if (NumberOf(i) == Preferred_) cost[i] -= Preference_;
  }
  size_t best = 0;
  for (size_t i = 1; i < kCandidates; ++i) {
    if (cost[i] < cost[best]) best = i;
  }
  // The preferred page stands where the text does not plainly read better
  // in another, and where another reads the text alike.
  size_t preferred = kCandidates;
  for (size_t i = 0; i < kCandidates; ++i) {
    if (NumberOf(i) == Preferred_) preferred = i;
  }
  const int64_t sure = static_cast<int64_t>(kSureBits * 8);
  if (preferred != kCandidates && cost[preferred] - cost[best] < sure) best = preferred;
  // Among pages that read the text alike, the preferred one is named, else
  // the most common.
  for (size_t i = 0; i < kSingleBytePageCount; ++i) {
    if (NumberOf(i) == kMostCommonPage && alike(i, best)) best = i;
  }
  if (preferred != kCandidates && alike(preferred, best)) best = preferred;
  guess.Page = NumberOf(best);
  size_t runnerUp = kCandidates;
  for (size_t i = 0; i < kCandidates; ++i) {
    if (!alike(i, best) && (runnerUp == kCandidates || Cost_[i] < Cost_[runnerUp])) runnerUp = i;
  }
  if (runnerUp != kCandidates) {
    guess.RunnerUp = NumberOf(runnerUp);
    // Among pages that read the text alike, the most common one is named.
    for (size_t i = 0; i < kSingleBytePageCount; ++i) {
      if (NumberOf(i) == kMostCommonPage && alike(i, runnerUp)) guess.RunnerUp = kMostCommonPage;
    }
    // Without the preference: a page kept only for it is not sure.
    guess.MarginBits = static_cast<double>(Cost_[runnerUp] - Cost_[best]) / 8;
    guess.Sure = guess.MarginBits >= kSureBits;
  }
  return guess;
}

bool IsCandidatePage(uint16_t page) {
  for (size_t i = 0; i < kSingleBytePageCount + kDoubleBytePageCount; ++i) {
    if (NumberOf(i) == page) return true;
  }
  return false;
}

std::string CodePageName(uint16_t page) {
  return page == kUtf8Page ? "UTF-8" : "CP" + std::to_string(page);
}

}  // namespace util
