/*
 * Makes text fit to stand in a workbook's XML, in two ways. AppendCellXml expects valid UTF-8 and
 * turns markup into entities; WorkbookText takes any bytes, leaves markup alone and puts "?" for
 * broken ones. Both, and HasWorkbookEscapes, ask EscapedSizeAt which characters need an escape, so
 * a change there reaches all three.
 */
#include "qrl2/xlsx/xml_text.h"

#include "platform/charset.h"

namespace qrl2::xlsx {
namespace {

// The bytes AppendCellXml looks at twice: markup characters, controls, and
// the lead byte of U+FFFE and U+FFFF.
struct TMarked {
  bool Byte[256] = {};
  constexpr TMarked() {
    // CR stays marked, unlike tab and LF, because it is escaped although XML allows it.
    for (int c = 0; c < 0x20; ++c) Byte[c] = c != '\t' && c != '\n';
    Byte[static_cast<unsigned char>('&')] = true;
    Byte[static_cast<unsigned char>('<')] = true;
    Byte[static_cast<unsigned char>('>')] = true;
    // This byte also leads characters that are kept, such as U+FFFD, so a mark only means that
    // EscapedSizeAt must decide.
    Byte[0xEF] = true;
  }
};
constexpr TMarked kMarked;

// The size of the UTF-8 character at `at`: 0 where the bytes there start no
// whole character, or one written longer than it needs, a surrogate or a
// code past U+10FFFF, none of which XML may hold.
size_t CharacterSize(std::string_view text, size_t at) {
  const size_t size = platform::Utf8CharacterSize(text, at);
  if (size < 3) return size;
  const auto lead = static_cast<unsigned char>(text[at]);
  const auto next = static_cast<unsigned char>(text[at + 1]);
  // The second byte settles it: E0 80 would be below U+0800, ED A0 begins the surrogates at
  // U+D800, F0 8F is below U+10000 and F4 90 is U+110000.
  const bool valid = lead == 0xE0   ? next >= 0xA0
                     : lead == 0xED ? next <= 0x9F
                     : lead == 0xF0 ? next >= 0x90
                     : lead == 0xF4 ? next <= 0x8F
                                    : true;
  return valid ? size : 0;
}

}  // namespace

void AppendWorkbookEscape(uint32_t code, std::string& out) {
  static const char kHex[] = "0123456789ABCDEF";
  const char escape[] = {'_',
                         'x',
                         kHex[(code >> 12) & 15],
                         kHex[(code >> 8) & 15],
                         kHex[(code >> 4) & 15],
                         kHex[code & 15],
                         '_'};
  out.append(escape, sizeof escape);
}

bool HasWorkbookEscapes(std::string_view text) {
  if (text.find("_x") != std::string_view::npos) return true;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  uint32_t code = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((p[i] < 0x20 || p[i] == 0xEF) && EscapedSizeAt(p + i, text.size() - i, code) > 0) {
      return true;
    }
  }
  return false;
}

void AppendCellXml(std::string_view text, std::string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  // Start of the run not yet copied; unmarked bytes only lengthen it.
  size_t from = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = p[i];
    if (!kMarked.Byte[c]) continue;
    const char* entity = c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : nullptr;
    uint32_t code = 0;
    size_t size = 1;
    // `size` is set only for a byte without an entity, so markup keeps size 1. On 0 the byte
    // simply stays in the run.
    if (entity == nullptr && (size = EscapedSizeAt(p + i, text.size() - i, code)) == 0) continue;
    out.append(text, from, i - from);
    if (entity != nullptr) {
      out += entity;
    } else {
      AppendWorkbookEscape(code, out);
    }
    // The loop's own ++i adds the last byte. For "x", EF BF BE, "y", i goes from 1 to 3 and `from`
    // becomes 4, the "y".
    i += size - 1;
    from = i + 1;
  }
  out.append(text, from, text.size() - from);
}

std::string WorkbookText(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t size = CharacterSize(text, i);
    uint32_t code = 0;
    if (size == 0) {
      out += '?';
      ++i;
    } else if (EscapedSizeAt(p + i, size, code) != 0) {
      AppendWorkbookEscape(code, out);
      i += size;
    } else {
      out.append(text, i, size);
      i += size;
    }
  }
  return out;
}

}  // namespace qrl2::xlsx
