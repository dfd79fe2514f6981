#include "qrl2/xlsx/cell_rules.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "qrl2/xlsx/xml_text.h"

namespace qrl2::xlsx {
namespace {

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool StartsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

}  // namespace

std::string SheetName(std::string_view tableName, size_t number, std::string_view part) {
  // The table's name made a sheet's, the same for every sheet; each further
  // sheet then cuts it to make room for its number.
  const auto* bytes = reinterpret_cast<const unsigned char*>(tableName.data());
  std::string base;
  for (size_t i = 0; i < tableName.size(); ++i) {
    const char c = tableName[i];
    uint32_t code = 0;
    const size_t escaped = EscapedSizeAt(bytes + i, tableName.size() - i, code);
    const bool refused = std::string_view("[]:*?/\\").find(c) != std::string_view::npos ||
                         bytes[i] < 0x20 || escaped != 0;
    if (escaped > 1) i += escaped - 1;
    base += refused ? '_' : c;
  }
  if (base.empty()) base = "Table";
  std::string lower = base;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "history") base += '_';
  if (base.front() == '\'') base.front() = '_';
  if (base.back() == '\'') base.back() = '_';

  const std::string suffix =
      std::string(part) + (number > 1 ? " (" + std::to_string(number) + ")" : "");
  const size_t most = 31 - suffix.size();
  std::string name;
  size_t characters = 0;
  for (const char c : base) {
    if (StartsCharacter(c) && ++characters > most) break;
    name += c;
  }
  // A cut may end the name in an apostrophe, which no sheet's name may.
  if (suffix.empty() && name.back() == '\'') name.back() = '_';
  return name + suffix;
}

bool ReadsAsNumber(std::string_view text) {
  size_t i = 0;
  auto skipSpaces = [&] {
    while (i < text.size() && text[i] == ' ') ++i;
  };
  skipSpaces();
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (IsDigit(c)) {
      ++digits;
    } else if (c == '.' && !point) {
      point = true;
    } else if (c == ',' && !point && digits > 0 && i + 1 < text.size() && IsDigit(text[i + 1])) {
      // A group separator between digits.
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t at = i + 1;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const size_t start = at;
    while (at < text.size() && IsDigit(text[at])) ++at;
    if (at == start) return false;
    i = at;
  }
  skipSpaces();
  return i == text.size();
}

std::string KeepLiteralEscapes(std::string_view text) {
  std::string kept;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && IsHex(text[i + 2]) &&
        IsHex(text[i + 3]) && IsHex(text[i + 4]) && IsHex(text[i + 5]) && text[i + 6] == '_') {
      kept += "_x005F_";  // The escape of the underscore itself.
    } else {
      kept += text[i];
    }
  }
  return kept;
}

std::string NumberFormatFor(std::string_view text) {
  size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
  const size_t intStart = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  const size_t intDigits = i - intStart;
  if (intDigits == 0) return {};
  size_t fracDigits = 0;
  bool point = false;
  if (i < text.size() && text[i] == '.') {
    point = true;
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++fracDigits;
    if (fracDigits == 0) return {};
  }
  if (i != text.size()) return {};
  // Significant digits: from the first that is not zero to the end.
  size_t significant = 0;
  bool nonZero = false;
  for (size_t k = intStart; k < text.size(); ++k) {
    if (text[k] == '.') continue;
    nonZero = nonZero || text[k] != '0';
    if (nonZero) ++significant;
  }
  if (significant > 15) return {};
  if (intStart == 1 && !nonZero) return {};  // A negative zero shows without its sign.
  // The default format shows a whole number of up to ten digits as its
  // text everywhere; a fraction may show with the digits of its binary form
  // (8.300000000000001) and a minus as another sign, so they get a format.
  const bool leadingZeros = intDigits > 1 && text[intStart] == '0';
  if (!leadingZeros && !point && intStart == 0 && intDigits <= 10) return kGeneral;
  std::string format(leadingZeros ? intDigits : 1, '0');
  if (point) format += "." + std::string(fracDigits, '0');
  return format;
}

std::string WithWorkbookLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
    } else {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
  }
  return out;
}

namespace {

// The code point of the UTF-8 sequence at `p`, and its length in `size`.
uint32_t CodePointAt(const unsigned char* p, size_t left, size_t& size) {
  const unsigned char lead = p[0];
  size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (size > left) size = left;
  uint32_t code = size == 1 ? lead : lead & (0x7F >> size);
  for (size_t k = 1; k < size; ++k) code = (code << 6) | (p[k] & 0x3F);
  return code;
}

// East Asian wide and full-width characters, which take two columns.
bool IsWide(uint32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
         (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
         (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
}

// The advances of the default font's ASCII characters from the space on,
// in 64ths of a digit.
constexpr unsigned char kAsciiWidths[] = {
    29,  41, 51, 63, 64, 90, 86, 28,  38, 38, 63, 63, 32, 39,  32, 49,  // space to /
    64,  64, 64, 64, 64, 64, 64, 64,  64, 64, 34, 34, 63, 63,  63, 59,  // 0 to ?
    113, 73, 69, 67, 78, 62, 58, 80,  79, 32, 40, 66, 53, 108, 82, 84,  // @ to O
    65,  85, 69, 58, 62, 81, 72, 112, 66, 62, 59, 39, 49, 39,  63, 63,  // P to _
    37,  60, 66, 53, 66, 63, 39, 59,  66, 29, 30, 57, 29, 101, 66, 67,  // ` to o
    66,  66, 44, 49, 42, 66, 57, 90,  55, 57, 50, 40, 58, 40,  63,      // p to ~
};

// The width of the character at `p` in 64ths of a digit, and its length in
// `size`; whether a line may break after it, in `breaksAfter`.
size_t CharacterWidth(const unsigned char* p, size_t left, size_t& size, bool& breaksAfter) {
  if (p[0] < 0x80) {
    size = 1;
    breaksAfter = p[0] == '-';
    return p[0] >= ' ' && p[0] < 0x7F ? kAsciiWidths[p[0] - ' '] : kDigit;
  }
  breaksAfter = IsWide(CodePointAt(p, left, size));
  return breaksAfter ? 2 * kDigit : kDigit;
}

// The lines that one line of text, without a break, takes at `room`:
// each word on the line where it fits, the spaces after the last word of
// a line hanging past its end, and a word wider than a line broken where
// it reaches the end.
size_t WrappedLines(std::string_view line, size_t room) {
  const auto* p = reinterpret_cast<const unsigned char*>(line.data());
  size_t lines = 1;
  size_t used = 0;  // The words before the last space, and the spaces between them.
  size_t gap = 0;   // The spaces since.
  size_t word = 0;  // The word since.
  for (size_t i = 0, size = 1; i < line.size(); i += size) {
    bool breaksAfter = false;
    const size_t width = CharacterWidth(p + i, line.size() - i, size, breaksAfter);
    if (p[i] == ' ') {
      if (word > 0) {
        used += gap + word;
        gap = 0;
        word = 0;
      }
      gap += width;
      continue;
    }
    if (used + gap + word + width > room) {
      if (used > 0) {
        ++lines;  // The word goes on the next line.
        used = 0;
        gap = 0;
      }
      if (gap + word + width > room) {
        ++lines;  // Within a word as wide as a line.
        gap = 0;
        word = 0;
      }
    }
    word += width;
    if (breaksAfter) {
      used += gap + word;
      gap = 0;
      word = 0;
    }
  }
  return lines;
}

}  // namespace

size_t DisplayWidth(std::string_view text) {
  size_t widest = 0;
  size_t line = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0, size = 1; i < text.size(); i += size) {
    bool breaksAfter = false;
    const size_t width = CharacterWidth(p + i, text.size() - i, size, breaksAfter);
    line = p[i] == '\n' ? 0 : line + width;
    widest = std::max(widest, line);
  }
  return widest;
}

size_t LineCount(std::string_view text, size_t width) {
  const size_t room = std::max(LineRoom(width), kDigit);
  size_t lines = 0;
  for (size_t start = 0;;) {
    const size_t end = text.find('\n', start);
    lines +=
        WrappedLines(text.substr(start, end == std::string_view::npos ? end : end - start), room);
    if (end == std::string_view::npos) return lines;
    start = end + 1;
  }
}

size_t WidthToShow(std::string_view text, size_t from, size_t most) {
  if (from >= most) return from;
  const size_t atFrom = LineCount(text, from);
  if (atFrom <= kMostLines) return from;
  const size_t atMost = LineCount(text, most);
  if (atMost > kMostLines) return atMost < atFrom ? most : from;
  // Fewer lines at a greater width: the least width that fits lies above `low`.
  size_t low = from;
  size_t high = most;
  while (high - low > 1) {
    const size_t middle = low + (high - low) / 2;
    (LineCount(text, middle) <= kMostLines ? high : low) = middle;
  }
  return high;
}

std::vector<size_t> ColumnWidths(const std::vector<size_t>& widest,
                                 const std::vector<size_t>& needed) {
  std::vector<size_t> widths;
  for (size_t j = 0; j < widest.size(); ++j) {
    size_t width = ColumnWidth(widest[j]);
    if (j < needed.size() && needed[j] > width) {
      const size_t beside = widths.empty() ? 0 : widths[0];
      width =
          std::min(needed[j], std::max(kMaxColumnWidth, kPageWidth - std::min(beside, kPageWidth)));
    }
    widths.push_back(width);
  }
  return widths;
}

bool FitsOnePageWide(size_t total, size_t columns) {
  // Letter's 11 inches less margins of 0.7 on each side, at 96 pixels an
  // inch; a column of width w takes 7 w + 5 pixels in the default font.
  constexpr double kPagePixels = (11 - 2 * 0.7) * 96;
  constexpr double kSmallestScale = 0.6;
  const double pixels = 7.0 * static_cast<double>(total) + 5.0 * static_cast<double>(columns);
  return pixels * kSmallestScale <= kPagePixels;
}

double RowHeight(size_t lines) {
  // In tenths of a point, so that the height is written as its decimals.
  constexpr size_t kLine = 128;
  constexpr size_t kMargins = 30;
  constexpr size_t kMost = 4090;
  if (lines <= 1) return 0;
  const size_t height = lines > (kMost - kMargins) / kLine ? kMost : kLine * lines + kMargins;
  return static_cast<double>(height) / 10;
}

size_t Utf16Length(std::string_view text) {
  size_t units = 0;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
  }
  return units;
}

size_t CodePoints(std::string_view text) {
  size_t count = 0;
  for (char c : text) count += StartsCharacter(c);
  return count;
}

}  // namespace qrl2::xlsx
