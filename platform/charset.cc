/*
 * Chooses how a code page is converted and words the errors of a failed conversion. Open prefers a
 * table to the system's converter, while ToUtf8OrThrow calls the two Describe methods only after a
 * failure.
 */
#include "platform/charset.h"

#include <cctype>

#include "platform/byte_table_charset.h"

namespace platform {

std::unique_ptr<TCharset> TCharset::Open(const std::string& name) {
  std::unique_ptr<TCharset> system = OpenSystem(name);
  if (!system) return nullptr;
  std::unique_ptr<TByteTableCharset> table = TByteTableCharset::From(*system, name);
  // The table holds its own entries, so the system's converter can be destroyed on return.
  if (table) return table;
  return system;
}

bool TCharset::HasC1Controls(const std::string& name) {
  std::string upper;
  for (char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* prefix : {"CP", "WINDOWS-"}) {
    const std::string start = std::string(prefix) + "125";
    // The exact length rejects longer names: CP1252 has 5 + 1 characters and passes, CP12520 does
    // not.
    if (upper.size() == start.size() + 1 && upper.compare(0, start.size(), start) == 0 &&
        upper.back() >= '0' && upper.back() <= '8') {
      return true;
    }
  }
  return false;
}

std::string TCharset::Describe(const std::string& where, std::string_view text,
                               size_t offset) const {
  static const char kHex[] = "0123456789ABCDEF";
  // Needs `offset` inside `text`. Unsigned, so that the shift gives an index from 0 to 15: 0xE9
  // gives E, then 9.
  const unsigned char byte = static_cast<unsigned char>(text[offset]);
  return where + ": byte 0x" + kHex[byte >> 4] + kHex[byte & 15] + " cannot be converted from " +
         Name_;
}

std::string TCharset::DescribeNul(const std::string& where) const {
  return where + ": converted from " + Name_ + ", the text holds a NUL character";
}

bool IsOutputEncoding(std::string_view page) {
  std::string name;
  for (char c : page) {
    // Separators are dropped, so "utf-16_le" matches UTF16LE; UTF-7 matches nothing.
    if (c != '-' && c != '_')
      name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  for (std::string_view encoding : {"UTF8", "UTF16", "UTF16LE", "UTF16BE", "UCS2"}) {
    if (name == encoding) return true;
  }
  return false;
}

}  // namespace platform
