// libFuzzer target: converts arbitrary bytes from a code page, chosen by the
// first byte, to UTF-8. The result is valid UTF-8 whenever the conversion
// succeeds, and for the Windows pages converting it back gives the bytes
// again. Built with the POSIX implementation, whose converter it checks.
#include <iconv.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "platform/charset.h"

namespace {

struct TPage {
  const char* Name;
  bool RoundTrip;  // Whether every text comes back byte for byte.
};

// The Windows pages that compose letters with combining marks (1255, 1258)
// give a composed letter back as one byte, so only their output is checked.
const TPage kPages[] = {{"CP1250", true},  {"CP1251", true},      {"CP1252", true},
                        {"CP1253", true},  {"CP1254", true},      {"CP1255", false},
                        {"CP1256", true},  {"CP1257", true},      {"CP1258", false},
                        {"CP932", false},  {"TCVN5712-1", false}, {"TSCII", false},
                        {"KOI8-R", false}, {"ISO-8859-1", false}};

bool IsUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const size_t size = platform::Utf8CharacterSize(text, i);
    if (size == 0) return false;
    i += size;
  }
  return true;
}

// UTF-8 back into the page, with the C1 controls U+0080 to U+009F as their bytes.
std::string FromUtf8(const char* page, std::string_view utf8) {
  iconv_t cd = ::iconv_open(page, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) std::abort();
  std::string out;
  auto convert = [&](std::string_view piece) {
    std::string buffer(4 * piece.size() + 16, '\0');
    char* in = const_cast<char*>(piece.data());
    size_t inLeft = piece.size();
    char* to = buffer.data();
    size_t toLeft = buffer.size();
    if (::iconv(cd, &in, &inLeft, &to, &toLeft) == static_cast<size_t>(-1)) std::abort();
    out.append(buffer.data(), buffer.size() - toLeft);
  };
  size_t start = 0;
  for (size_t i = 0; i + 1 < utf8.size(); ++i) {
    const auto next = static_cast<unsigned char>(utf8[i + 1]);
    if (static_cast<unsigned char>(utf8[i]) == 0xC2 && next >= 0x80 && next <= 0x9F) {
      convert(utf8.substr(start, i - start));
      out += static_cast<char>(next);
      start = i + 2;
      ++i;
    }
  }
  convert(utf8.substr(start));
  ::iconv_close(cd);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const TPage& page = kPages[data[0] % (sizeof kPages / sizeof kPages[0])];
  static std::unique_ptr<platform::TCharset> charsets[sizeof kPages / sizeof kPages[0]];
  std::unique_ptr<platform::TCharset>& charset = charsets[&page - kPages];
  if (!charset) charset = platform::TCharset::Open(page.Name);
  if (!charset) std::abort();
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string utf8;
  size_t bad = 0;
  if (!charset->ToUtf8(text, utf8, bad)) {
    if (bad >= text.size()) std::abort();
    return 0;
  }
  if (!IsUtf8(utf8)) std::abort();
  // The form the writers use, which leaves some texts as they are, gives the same.
  std::string scratch;
  try {
    if (charset->ToUtf8OrThrow(text, scratch, [] { return std::string(); }) != utf8) std::abort();
  } catch (const platform::TCharsetError&) {
    if (utf8.find('\0') == std::string::npos) std::abort();
  }
  if (page.RoundTrip && FromUtf8(page.Name, utf8) != text) std::abort();
  return 0;
}
