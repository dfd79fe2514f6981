#include <windows.h>

#include <cctype>
#include <cstdlib>

#include "platform/charset.h"

namespace platform {
namespace {

// The code page of a name of the form CP<number> or WINDOWS-<number>, or 0.
UINT CodePageOf(std::string name) {
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string digits;
  if (name.rfind("CP", 0) == 0) {
    digits = name.substr(2);
  } else if (name.rfind("WINDOWS-", 0) == 0) {
    digits = name.substr(8);
  }
  if (digits.empty() || digits.size() > 5 ||
      digits.find_first_not_of("0123456789") != std::string::npos) {
    return 0;
  }
  return static_cast<UINT>(std::strtoul(digits.c_str(), nullptr, 10));
}

class TCodePageCharset : public TCharset {
 public:
  TCodePageCharset(std::string name, UINT codePage)
      : TCharset(std::move(name)), CodePage_(codePage) {}

  bool ToUtf8(std::string_view text, std::string& out, size_t& badOffset) override {
    out.clear();
    // Byte by byte, so that a byte without a character can be named.
    for (size_t i = 0; i < text.size(); ++i) {
      wchar_t wide[2];
      int n = ::MultiByteToWideChar(CodePage_, MB_ERR_INVALID_CHARS, text.data() + i, 1, wide, 2);
      char utf8[8];
      int m = n > 0
                  ? ::WideCharToMultiByte(CP_UTF8, 0, wide, n, utf8, sizeof utf8, nullptr, nullptr)
                  : 0;
      if (m <= 0) {
        badOffset = i;
        return false;
      }
      out.append(utf8, static_cast<size_t>(m));
    }
    return true;
  }

 private:
  UINT CodePage_;
};

}  // namespace

std::unique_ptr<TCharset> TCharset::Open(const std::string& name) {
  UINT codePage = CodePageOf(name);
  // Only single-byte code pages: every byte of a value is one character.
  CPINFO info;
  if (codePage == 0 || !::IsValidCodePage(codePage) || !::GetCPInfo(codePage, &info) ||
      info.MaxCharSize != 1) {
    return nullptr;
  }
  return std::make_unique<TCodePageCharset>(name, codePage);
}

}  // namespace platform
