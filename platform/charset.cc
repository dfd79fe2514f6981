#include "platform/charset.h"

namespace platform {

std::string TCharset::Describe(const std::string& where, std::string_view text,
                               size_t offset) const {
  static const char kHex[] = "0123456789ABCDEF";
  const unsigned char byte = static_cast<unsigned char>(text[offset]);
  return where + ": byte 0x" + kHex[byte >> 4] + kHex[byte & 15] + " cannot be converted from " +
         Name_;
}

}  // namespace platform
