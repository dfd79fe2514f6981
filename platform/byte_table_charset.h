// A single-byte code page converted through a table made once, when the
// page is opened, from the system's own converter: each byte stands for its
// own character, whatever its neighbours, so a table gives the same bytes as
// the system would, at a fraction of the cost, and on any thread at once.
// Runs of ASCII are copied several bytes at a time.
#ifndef CVT2CSV_PLATFORM_BYTE_TABLE_CHARSET_H_
#define CVT2CSV_PLATFORM_BYTE_TABLE_CHARSET_H_

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/charset.h"

namespace platform {

class TByteTableCharset final : public TCharset {
 public:
  // The table of `system`'s page, or null when a character there depends on
  // its neighbours (combining marks, multi-byte or stateful pages): probed by
  // converting every byte alone and after every other byte.
  static std::unique_ptr<TByteTableCharset> From(TCharset& system, const std::string& name);

  bool ToUtf8(std::string_view text, std::string& out, size_t& badOffset) override;
  bool SharesAmongThreads() const override { return true; }
  bool MayGiveNul() const override { return false; }

 private:
  // A byte's character in UTF-8; Size 0 for a byte without one.
  struct TEntry {
    uint8_t Size = 0;
    char Bytes[4] = {};
  };

  explicit TByteTableCharset(const std::string& name) : TCharset(name) {}

  std::array<TEntry, 256> Table_;
};

}  // namespace platform

#endif  // CVT2CSV_PLATFORM_BYTE_TABLE_CHARSET_H_
