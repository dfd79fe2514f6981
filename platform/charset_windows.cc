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

bool IsPrivateUse(wchar_t c) { return c >= 0xE000 && c <= 0xF8FF; }

class TCodePageCharset : public TCharset {
 public:
  TCodePageCharset(std::string name, UINT codePage, bool singleByte)
      : TCharset(name),
        CodePage_(codePage),
        SingleByte_(singleByte),
        C1Controls_(HasC1Controls(name)) {}

  bool ToUtf8(std::string_view text, std::string& out, size_t& badOffset) override {
    out.clear();
    if (text.empty()) return true;
    if (!ToWide(text)) {
      badOffset = FirstBadByte(text);
      return false;
    }
    if (SingleByte_) {
      // One UTF-16 unit per byte. The system maps a byte that the page has no
      // character for to a private-use character without saying so.
      for (size_t i = 0; i < Wide_.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (C1Controls_ && IsC1Byte(byte) && IsPrivateUse(Wide_[i])) {
          Wide_[i] = static_cast<wchar_t>(byte);
        } else if (IsPrivateUse(Wide_[i])) {
          badOffset = i;
          return false;
        }
      }
    }
    const int wide = static_cast<int>(Wide_.size());
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, Wide_.data(), wide, nullptr, 0, nullptr, nullptr);
    out.resize(static_cast<size_t>(size));
    ::WideCharToMultiByte(CP_UTF8, 0, Wide_.data(), wide, out.data(), size, nullptr, nullptr);
    return true;
  }

 private:
  // Converts `text` whole into Wide_; false when a byte has no character.
  bool ToWide(std::string_view text) {
    const int size = static_cast<int>(text.size());
    const int wide =
        ::MultiByteToWideChar(CodePage_, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (wide <= 0) return false;
    Wide_.resize(static_cast<size_t>(wide));
    ::MultiByteToWideChar(CodePage_, MB_ERR_INVALID_CHARS, text.data(), size, Wide_.data(), wide);
    return true;
  }

  // The offset of the first character, one or two bytes, that does not convert alone.
  size_t FirstBadByte(std::string_view text) const {
    wchar_t wide[2];
    for (size_t i = 0; i < text.size();) {
      const bool lead =
          !SingleByte_ && ::IsDBCSLeadByteEx(CodePage_, static_cast<BYTE>(text[i])) != 0;
      const int size = lead && i + 1 < text.size() ? 2 : 1;
      if (::MultiByteToWideChar(CodePage_, MB_ERR_INVALID_CHARS, text.data() + i, size, wide, 2) <=
          0) {
        return i;
      }
      i += static_cast<size_t>(size);
    }
    return 0;
  }

  UINT CodePage_;
  bool SingleByte_;
  bool C1Controls_;
  std::wstring Wide_;
};

}  // namespace

uint16_t SystemAnsiPage() { return static_cast<uint16_t>(::GetACP()); }

std::unique_ptr<TCharset> TCharset::OpenSystem(const std::string& name) {
  const UINT codePage = CodePageOf(name);
  CPINFO info;
  wchar_t probe[2];
  if (codePage == 0 || !::IsValidCodePage(codePage) || !::GetCPInfo(codePage, &info) ||
      ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, "A", 1, probe, 2) != 1) {
    return nullptr;
  }
  return std::make_unique<TCodePageCharset>(name, codePage, info.MaxCharSize == 1);
}

}  // namespace platform
