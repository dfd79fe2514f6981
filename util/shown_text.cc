#include "util/shown_text.h"

#include <cstdint>

#include "platform/charset.h"

namespace util {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// The format characters (general category Cf, as of Unicode 15), which
// change how the text around them is shown (direction, joining) or show
// nothing, and the line and paragraph separators: ranges, first and last.
constexpr uint32_t kInvisible[][2] = {
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
    {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
    {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},
    {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
    {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
};

bool IsInvisible(uint32_t code) {
  for (const auto& range : kInvisible) {
    if (code < range[0]) return false;
    if (code <= range[1]) return true;
  }
  return false;
}

// The code point of one whole UTF-8 character of two to four bytes.
uint32_t CodePoint(std::string_view character) {
  const auto lead = static_cast<unsigned char>(character[0]);
  uint32_t code = lead & (0x7Fu >> character.size());
  for (size_t k = 1; k < character.size(); ++k) {
    code = (code << 6) | (static_cast<unsigned char>(character[k]) & 0x3Fu);
  }
  return code;
}

// Appends `utf8` to the text shown, control and invisible characters
// escaped, while fewer than `most` characters are shown; false once the
// text is cut. An escape counts as one character.
class TShown {
 public:
  explicit TShown(size_t most) : Most_(most) {}

  bool Add(std::string_view utf8) {
    for (size_t i = 0; i < utf8.size();) {
      const auto c = static_cast<unsigned char>(utf8[i]);
      const size_t size = platform::Utf8CharacterSize(utf8, i);
      if (size <= 1) {
        ++i;
        if (c < 0x20 || c == 0x7F) {
          if (!Escape(c)) return false;
        } else if ((c & 0xC0) == 0x80) {  // Continues a character this cannot read.
          Text_ += static_cast<char>(c);
        } else {
          if (!Count()) return false;
          Text_ += static_cast<char>(c);
        }
        continue;
      }
      const uint32_t code = CodePoint(utf8.substr(i, size));
      if (code >= 0x80 && code <= 0x9F) {  // A C1 control.
        if (!Escape(static_cast<unsigned char>(code))) return false;
      } else if (IsInvisible(code)) {
        if (!EscapeCode(code)) return false;
      } else {
        if (!Count()) return false;
        Text_.append(utf8.substr(i, size));
      }
      i += size;
    }
    return true;
  }
  bool Escape(unsigned char byte) {
    if (!Count()) return false;
    Text_ += "\\x";
    Text_ += kHex[byte >> 4];
    Text_ += kHex[byte & 0xF];
    return true;
  }
  // \u followed by four hex digits, or \U and eight beyond the first plane.
  bool EscapeCode(uint32_t code) {
    if (!Count()) return false;
    const int digits = code > 0xFFFF ? 8 : 4;
    Text_ += digits == 8 ? "\\U" : "\\u";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) Text_ += kHex[(code >> shift) & 0xF];
    return true;
  }
  std::string Take() { return std::move(Text_); }

 private:
  bool Count() {
    if (Shown_++ < Most_) return true;
    Text_ += "...";
    return false;
  }

  const size_t Most_;
  size_t Shown_ = 0;
  std::string Text_;
};

}  // namespace

std::string ShownText(std::string_view bytes, platform::TCharset* charset, size_t most) {
  TShown shown(most);
  std::string converted;
  size_t bad = 0;
  if (charset == nullptr || charset->LeavesAsIs(bytes)) {
    shown.Add(bytes);
  } else if (charset->ToUtf8(bytes, converted, bad)) {
    shown.Add(converted);
  } else {
    // A character at a time, of one byte or two, so that a byte without
    // a character costs no more than the others.
    for (size_t i = 0; i < bytes.size();) {
      size_t taken = 0;
      for (size_t size = 1; size <= 2 && i + size <= bytes.size() && taken == 0; ++size) {
        if (charset->ToUtf8(bytes.substr(i, size), converted, bad)) taken = size;
      }
      const bool going =
          taken > 0 ? shown.Add(converted) : shown.Escape(static_cast<unsigned char>(bytes[i]));
      if (!going) break;
      i += taken > 0 ? taken : 1;
    }
  }
  return shown.Take();
}

}  // namespace util
