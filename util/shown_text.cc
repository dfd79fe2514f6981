#include "util/shown_text.h"

#include "platform/charset.h"

namespace util {
namespace {

// Appends `utf8` to `shown`, control characters escaped, while fewer than
// `most` characters are shown; false once the text is cut.
class TShown {
 public:
  explicit TShown(size_t most) : Most_(most) {}

  bool Add(std::string_view utf8) {
    for (size_t i = 0; i < utf8.size(); ++i) {
      const auto c = static_cast<unsigned char>(utf8[i]);
      if ((c & 0xC0) == 0x80) {  // Continues the character before.
        Text_ += static_cast<char>(c);
        continue;
      }
      // A C1 control in UTF-8 is C2 80 to C2 9F.
      const bool c1 = c == 0xC2 && i + 1 < utf8.size() &&
                      static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                      static_cast<unsigned char>(utf8[i + 1]) <= 0x9F;
      if (c1) {
        if (!Escape(static_cast<unsigned char>(utf8[++i]))) return false;
      } else if (c < 0x20 || c == 0x7F) {
        if (!Escape(c)) return false;
      } else {
        if (!Count()) return false;
        Text_ += static_cast<char>(c);
      }
    }
    return true;
  }
  bool Escape(unsigned char byte) {
    if (!Count()) return false;
    static const char kHex[] = "0123456789ABCDEF";
    Text_ += "\\x";
    Text_ += kHex[byte >> 4];
    Text_ += kHex[byte & 0xF];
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
