#include "platform/byte_table_charset.h"

#include <cstring>

namespace platform {

std::unique_ptr<TByteTableCharset> TByteTableCharset::From(TCharset& system,
                                                           const std::string& name) {
  std::unique_ptr<TByteTableCharset> table(new TByteTableCharset(name));
  std::string out;
  size_t bad = 0;
  bool valid[256] = {};
  // Byte 0 never reaches a converter: a value ends at its first zero byte.
  for (int b = 1; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    if (!system.ToUtf8(std::string_view(&byte, 1), out, bad)) continue;
    if (out.empty() || out.size() > 4) return nullptr;
    // One character per byte: a byte that stands for several is of a page
    // that reorders or joins them.
    size_t characters = 0;
    for (char c : out) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    if (characters != 1) return nullptr;
    TEntry& entry = table->Table_[static_cast<size_t>(b)];
    entry.Size = static_cast<uint8_t>(out.size());
    std::memcpy(entry.Bytes, out.data(), out.size());
    valid[b] = true;
  }
  // Every pair converts as its two bytes do alone, and a byte without a
  // character alone gets none beside another (a lead byte of a multi-byte
  // page would). Marks that combine follow their letters, and are not ASCII.
  for (int a = 1; a < 256; ++a) {
    for (int b = valid[a] ? 0x80 : 1; b < 256; ++b) {
      const char pair[2] = {static_cast<char>(a), static_cast<char>(b)};
      const bool converted = system.ToUtf8(std::string_view(pair, 2), out, bad);
      if (!valid[a] || !valid[b]) {
        if (converted) return nullptr;
        continue;
      }
      const TEntry& first = table->Table_[static_cast<size_t>(a)];
      const TEntry& second = table->Table_[static_cast<size_t>(b)];
      if (!converted || out.size() != size_t{first.Size} + second.Size ||
          out.compare(0, first.Size, first.Bytes, first.Size) != 0 ||
          out.compare(first.Size, second.Size, second.Bytes, second.Size) != 0) {
        return nullptr;
      }
    }
  }
  bool asciiAsIs = true;
  for (int b = 1; b < 0x80; ++b) {
    const TEntry& entry = table->Table_[static_cast<size_t>(b)];
    asciiAsIs = asciiAsIs && entry.Size == 1 && entry.Bytes[0] == static_cast<char>(b);
  }
  table->SetKeepsAscii(asciiAsIs);
  return table;
}

bool TByteTableCharset::ToUtf8(std::string_view text, std::string& out, size_t& badOffset) {
  out.resize(4 * text.size());
  char* to = out.data();
  const auto* from = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size();
  for (size_t i = 0; i < size;) {
    if (KeepsAscii()) {
      // Eight bytes at a time while none has its high bit set.
      while (i + 8 <= size) {
        uint64_t word;
        std::memcpy(&word, from + i, 8);
        if ((word & 0x8080808080808080ull) != 0) break;
        std::memcpy(to, from + i, 8);
        to += 8;
        i += 8;
      }
      if (i == size) break;
    }
    const TEntry& entry = Table_[from[i]];
    if (entry.Size == 0) {
      badOffset = i;
      return false;
    }
    std::memcpy(to, entry.Bytes, 4);
    to += entry.Size;
    ++i;
  }
  out.resize(static_cast<size_t>(to - out.data()));
  return true;
}

}  // namespace platform
