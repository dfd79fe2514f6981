#include "qrl2/xlsx/cell_rules.h"

#include <cctype>

namespace qrl2::xlsx {
namespace {

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool StartsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

}  // namespace

std::string SheetName(std::string_view tableName) {
  std::string name;
  size_t characters = 0;
  for (size_t i = 0; i < tableName.size(); ++i) {
    const char c = tableName[i];
    if (StartsCharacter(c) && ++characters > 31) break;
    const bool refused = std::string_view("[]:*?/\\").find(c) != std::string_view::npos ||
                         (static_cast<unsigned char>(c) < 0x20);
    name += refused ? '_' : c;
  }
  if (name.empty()) return "Table";
  if (name.size() == 7) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "history") return name + "_";
  }
  if (name.front() == '\'') name.front() = '_';
  if (name.back() == '\'') name.back() = '_';
  return name;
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

bool IsPlainNumber(std::string_view text) {
  size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
  const size_t intStart = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  const size_t intDigits = i - intStart;
  if (intDigits == 0 || (intDigits > 1 && text[intStart] == '0')) return false;
  size_t fracDigits = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++fracDigits;
    if (fracDigits == 0 || text[i - 1] == '0') return false;
  }
  if (i != text.size()) return false;
  // "-0" would show as 0.
  if (intStart == 1 && intDigits == 1 && text[1] == '0' && fracDigits == 0) return false;
  // Significant digits: all but the leading zero of "0.x" and the zeros after it.
  size_t significant = intDigits + fracDigits;
  if (text[intStart] == '0') {
    significant = fracDigits;
    for (size_t k = intStart + 2; k < text.size() && text[k] == '0'; ++k) --significant;
  }
  return significant <= 15;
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

std::string Thousands(size_t count) {
  std::string digits = std::to_string(count);
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

}  // namespace qrl2::xlsx
