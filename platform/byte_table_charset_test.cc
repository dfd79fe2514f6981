#include "platform/byte_table_charset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/system.h"

namespace platform {
namespace {

// The system's own converter for `name`, beside which the table is checked.
class TSystem : public TCharset {
 public:
  static std::unique_ptr<TCharset> Open(const std::string& name) { return OpenSystem(name); }
};

void ExpectSame(TByteTableCharset& table, TCharset& system, const std::string& text,
                const char* page) {
  std::string fromTable = "old";
  std::string fromSystem;
  size_t tableBad = 99;
  size_t systemBad = 98;
  const bool tableOk = table.ToUtf8(text, fromTable, tableBad);
  ASSERT_EQ(tableOk, system.ToUtf8(text, fromSystem, systemBad)) << page << " " << text.size();
  if (tableOk) {
    EXPECT_EQ(fromTable, fromSystem) << page;
    // ASCII is left as it is, found as fast as converted: the same bytes.
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    EXPECT_EQ(table.LeavesAsIs(text), ascii) << page << " " << text.size();
    std::string scratch;
    EXPECT_EQ(table.ToUtf8OrThrow(text, scratch, [] { return std::string(); }), fromSystem);
  } else {
    EXPECT_EQ(tableBad, systemBad) << page;
  }
}

// Single-byte pages, which convert by table; those whose characters depend
// on their neighbours, which keep the system's converter.
TEST(TByteTableCharset, GivesTheSystemsBytesAtEveryBoundary) {
  const std::vector<const char*> tables =
      kWindows
          ? std::vector<const char*>{"CP1252", "CP1250", "CP1251", "CP1253", "CP437"}
          : std::vector<const char*>{"CP1252", "CP1250", "CP1251", "CP1253", "KOI8-R", "CP437"};
  for (const char* page : tables) {
    std::unique_ptr<TCharset> system = TSystem::Open(page);
    ASSERT_NE(system, nullptr) << page;
    std::unique_ptr<TByteTableCharset> table = TByteTableCharset::From(*system, page);
    ASSERT_NE(table, nullptr) << page;
    for (int b = 1; b < 256; ++b)
      ExpectSame(*table, *system, std::string(1, static_cast<char>(b)), page);
    // Runs of ASCII of every length up to a few words, with each of a few
    // other bytes at every place: the word-at-a-time copy's every edge.
    for (size_t length = 0; length <= 33; ++length) {
      const std::string ascii(length, 'x');
      ExpectSame(*table, *system, ascii, page);
      for (char other : {'\x80', '\xE9', '\xAA', '\x81', '\x7F'}) {
        for (size_t at = 0; at <= length; ++at) {
          std::string text = ascii;
          text.insert(at, 1, other);
          ExpectSame(*table, *system, text, page);
        }
      }
    }
  }
  // Windows keeps a combining mark apart from its letter, so its CP1255 and
  // CP1258 convert by table too.
  const std::vector<const char*> systems =
      kWindows ? std::vector<const char*>{"CP932"}
               : std::vector<const char*>{"CP1255", "CP1258", "CP932", "TSCII"};
  for (const char* page : systems) {
    std::unique_ptr<TCharset> system = TSystem::Open(page);
    ASSERT_NE(system, nullptr) << page;
    EXPECT_EQ(TByteTableCharset::From(*system, page), nullptr) << page;
    EXPECT_FALSE(TCharset::Open(page)->SharesAmongThreads()) << page;
  }
  EXPECT_TRUE(TCharset::Open("CP1252")->SharesAmongThreads());
}

}  // namespace
}  // namespace platform
