#include "qrl2/csv/mark_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "qrl2/csv/escaper.h"
#include "qrl2/csv/rfc4180_quoter.h"

namespace qrl2 {
namespace {

// Bytes in a heap block of exactly their size, so that the sanitizers' runs
// catch a read or write past a value or past the room promised for its output.
class Exact {
 public:
  Exact(const std::string& text, size_t size) : Bytes_(new char[size]), Size_(size) {
    text.copy(Bytes_.get(), size);
  }
  std::string_view View() const { return {Bytes_.get(), Size_}; }
  char* Data() { return Bytes_.get(); }
  std::string Upto(const char* end) const {
    return std::string(Bytes_.get(), static_cast<size_t>(end - Bytes_.get()));
  }

 private:
  std::unique_ptr<char[]> Bytes_;
  size_t Size_;
};

// The escaping byte by byte, as the rules say it, to hold the fast one to.
std::string Reference(const std::string& value, char separator) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\n' && i > 0 && value[i - 1] == '\r') continue;
    if (c == '\r' || c == '\n') {
      out += "\\n";
    } else if (c == '\\' || c == ';' || c == separator) {
      out += '\\';
      out += c;
    } else {
      out += c;
    }
  }
  return out;
}

// Every special byte, and a CR LF pair, at every place of values of every
// length up to a few vectors, alone and beside another one.
TEST(TMarkSet, EscapesAsByteByByteAtEveryBoundary) {
  const TQrl2ParseCSV escaper;
  const TQrl2ParseCSV::TMarks marks(escaper.Separator, ",");
  const std::string specials[] = {"\r", "\n", "\\", ";", ",", "\r\n", "\xFF", "a"};
  for (size_t length = 0; length <= 70; ++length) {
    const std::string plain(length, 'x');
    for (const std::string& special : specials) {
      for (size_t at = 0; at <= length; ++at) {
        std::string value = plain;
        value.insert(at, special);
        std::string twice = value;
        twice.insert(length - at, "\\");
        for (const std::string& v : {value, twice}) {
          const Exact in(v, v.size());
          Exact out("", TQrl2ParseCSV::MaxEscapedSize(v.size()));
          const char* end = TQrl2ParseCSV::EscapeTo(in.View(), out.Data(), marks);
          ASSERT_EQ(out.Upto(end), Reference(v, ',')) << length << " " << at;
        }
      }
    }
  }
}

// The same for quoting: each byte that asks for quotes, at every place.
TEST(TMarkSet, QuotesAsByteByByteAtEveryBoundary) {
  const TRfc4180Quoter quoter(",");
  for (size_t length = 0; length <= 40; ++length) {
    const std::string plain(length, 'x');
    for (const char* special : {"\"", "\"\"", "\"x\"", "\r", "\n", ",", ";", "\xFF"}) {
      for (size_t at = 0; at <= length; ++at) {
        std::string value = plain;
        value.insert(at, special);
        for (const std::string& v : {plain, value}) {
          const bool quoted = v.find_first_of("\"\r\n,") != std::string::npos;
          std::string expected = v;
          if (quoted) {
            for (size_t q = expected.find('"'); q != std::string::npos;
                 q = expected.find('"', q + 2)) {
              expected.insert(q, 1, '"');
            }
            expected = '"' + expected + '"';
          }
          const Exact in(v, v.size());
          Exact out("", TRfc4180Quoter::MaxQuotedSize(v.size()));
          const char* end = quoter.QuoteTo(in.View(), out.Data());
          ASSERT_EQ(out.Upto(end), expected) << length << " " << at;
        }
      }
    }
  }
}

// The short look that takes every byte above 0x7F as marked too: each such
// byte, each mark and the bytes just below and above 0x80, at every place of
// every short length, and the look copies exactly when it says clear.
TEST(TMarkSet, ShortAsciiLookFindsEveryHighByteAndMark) {
  const TQrl2ParseCSV::TMarks marks(";", ",");
  for (size_t length = 0; length < 16; ++length) {
    const std::string plain(length, 'x');
    for (char special : {'\x7F', '\x80', '\xC3', '\xFF', '\r', ';', ',', '\\', 'y'}) {
      for (size_t at = 0; at < std::max<size_t>(length, 1); ++at) {
        std::string value = plain;
        if (length > 0) value[at] = special;
        const auto c = static_cast<unsigned char>(special);
        const bool clear = length == 0 || (c < 0x80 && !marks.Has(c));
        const Exact in(value, value.size());
        Exact out(std::string(length, '-'), length);
        ASSERT_EQ(marks.Set().CopyShortIfClearAscii(in.View().data(), length, out.Data()), clear)
            << length << " " << at << " " << static_cast<int>(c);
        if (clear) {
          EXPECT_EQ(out.Upto(out.Data() + length), value);
        }
      }
    }
  }
}

}  // namespace
}  // namespace qrl2
