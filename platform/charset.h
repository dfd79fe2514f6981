// Conversion of text in a named code page to UTF-8, by the system's own
// tables, with the same result on every system. In the Windows pages 1250 to
// 1258, a byte from 0x80 to 0x9F that the page has no character for stands
// for the C1 control character of that number, as Windows and the web read
// them, so that no stray byte stops an export and every byte can be had back.
// Any other byte without a character is a failure.
#ifndef CVT2CSV_PLATFORM_CHARSET_H_
#define CVT2CSV_PLATFORM_CHARSET_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// Appends the UTF-8 form of the code point `c` (at most U+10FFFF, no surrogate).
inline void AppendUtf8(uint32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The size of the UTF-8 character that starts at `at` of `text`: 1 for
// ASCII, up to 4; 0 where the bytes there start no whole character.
inline size_t Utf8CharacterSize(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const size_t size = lead < 0x80                    ? 1
                      : lead >= 0xC2 && lead <= 0xDF ? 2
                      : lead >= 0xE0 && lead <= 0xEF ? 3
                      : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                     : 0;
  if (size == 0 || text.size() - at < size) return 0;
  for (size_t k = 1; k < size; ++k) {
    if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return 0;
  }
  return size;
}

// A name or value holds a byte that the chosen code page has no character
// for; Page() names that page as it was asked for.
class TCharsetError : public std::runtime_error {
 public:
  TCharsetError(const std::string& what, std::string page, bool firstBeyondAscii = false)
      : std::runtime_error(what), Page_(std::move(page)), FirstBeyondAscii_(firstBeyondAscii) {}
  const std::string& Page() const { return Page_; }
  // Whether the byte was the first beyond ASCII of all the text converted,
  // where a page that cannot convert it is likely the wrong page.
  bool FirstBeyondAscii() const { return FirstBeyondAscii_; }

 private:
  std::string Page_;
  bool FirstBeyondAscii_;
};

// Whether `page` names an encoding that text is written in, UTF-8 or
// UTF-16, rather than a code page a catalog's bytes may be in.
bool IsOutputEncoding(std::string_view page);

// The code page in which the system's programs write text by default: the
// Windows ANSI page; 0 on a system without one.
uint16_t SystemAnsiPage();

class TCharset {
 public:
  // Null when the system knows no code page of that name. A single-byte page
  // converts through a table made from the system's converter; any other
  // through that converter itself.
  static std::unique_ptr<TCharset> Open(const std::string& name);

  virtual ~TCharset() = default;
  // Replaces `out` with `text` in UTF-8, converted whole. False when a byte
  // has no character in the code page; `badOffset` is then its offset in `text`.
  virtual bool ToUtf8(std::string_view text, std::string& out, size_t& badOffset) = 0;
  // Whether several threads may convert through this object at once.
  virtual bool SharesAmongThreads() const { return false; }
  // Whether a text may convert to a NUL character: not where each byte
  // stands for one character, a value holding no zero byte.
  virtual bool MayGiveNul() const { return true; }
  // Whether `text` is already its own UTF-8 in this page: ASCII, in a page
  // that keeps ASCII as it is. Inline and not virtual, since it is asked of
  // nearly every value and nearly always true.
  bool LeavesAsIs(std::string_view text) const { return KeepsAscii_ && IsAscii(text); }
  // Whether the page leaves every ASCII text as it is.
  bool KeepsAscii() const { return KeepsAscii_; }
  // `text` in UTF-8: itself where the page leaves it as it is, else converted
  // into `out`. A failure throws TCharsetError, whose text names `where` and
  // the byte; `where` is called only then. A text that converts to a NUL
  // character (as "+AAA-" in UTF-7 does) fails too: no output may hold one.
  template <typename TWhere>
  std::string_view ToUtf8OrThrow(std::string_view text, std::string& out, TWhere where) {
    if (LeavesAsIs(text)) return text;
    size_t badOffset = 0;
    if (!ToUtf8(text, out, badOffset)) {
      throw TCharsetError(Describe(where(), text, badOffset), Name_);
    }
    if (MayGiveNul() && out.find('\0') != std::string::npos) {
      throw TCharsetError(DescribeNul(where()), Name_);
    }
    return out;
  }

 protected:
  explicit TCharset(std::string name) : Name_(std::move(name)) {}
  // For a page whose bytes below 0x80 are their own characters.
  void SetKeepsAscii(bool keeps) { KeepsAscii_ = keeps; }
  // The system's own converter for `name`, one for each system; null when
  // the system knows no such page.
  static std::unique_ptr<TCharset> OpenSystem(const std::string& name);
  // Whether `name` is one of the Windows pages 1250 to 1258 (CP1252,
  // WINDOWS-1252, in any case), whose unassigned bytes 0x80 to 0x9F are C1 controls.
  static bool HasC1Controls(const std::string& name);
  // Whether `byte` stands for a C1 control in such a page.
  static bool IsC1Byte(unsigned char byte) { return byte >= 0x80 && byte <= 0x9F; }

 private:
  std::string Describe(const std::string& where, std::string_view text, size_t offset) const;
  std::string DescribeNul(const std::string& where) const;

  // Eight bytes at a time, the last eight overlapping those before; a text
  // shorter than that in pieces that overlap the same way.
  static bool IsAscii(std::string_view text) {
    const char* p = text.data();
    const size_t size = text.size();
    uint64_t bits = 0;
    if (size > 16) {
      uint64_t word;
      for (size_t i = 0; i + 8 < size; i += 8) {
        std::memcpy(&word, p + i, 8);
        bits |= word;
      }
      std::memcpy(&word, p + size - 8, 8);
      bits |= word;
    } else if (size >= 8) {
      uint64_t head, tail;
      std::memcpy(&head, p, 8);
      std::memcpy(&tail, p + size - 8, 8);
      bits = head | tail;
    } else if (size >= 4) {
      uint32_t head, tail;
      std::memcpy(&head, p, 4);
      std::memcpy(&tail, p + size - 4, 4);
      bits = head | tail;
    } else {
      for (size_t i = 0; i < size; ++i) bits |= static_cast<unsigned char>(p[i]);
    }
    return (bits & 0x8080808080808080ull) == 0;
  }

  std::string Name_;
  bool KeepsAscii_ = false;
};

}  // namespace platform

#endif  // CVT2CSV_PLATFORM_CHARSET_H_
