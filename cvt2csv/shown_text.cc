#include "cvt2csv/shown_text.h"

namespace cvt2csv {

std::string ShownText(std::string_view text) {
  std::string shown;
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // A byte that continues a UTF-8 character belongs to the one before.
    const bool continues = (c & 0xC0) == 0x80;
    if (!continues && characters++ == kShownCharacters) {
      shown += "...";
      break;
    }
    shown += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
  }
  return shown;
}

}  // namespace cvt2csv
