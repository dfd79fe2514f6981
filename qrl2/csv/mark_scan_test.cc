#include "qrl2/csv/mark_scan.h"

#include <gtest/gtest.h>

#include <string>

#include "qrl2/csv/escaper.h"

namespace qrl2 {
namespace {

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
          std::string out(TQrl2ParseCSV::MaxEscapedSize(v.size()), '\0');
          const char* end = TQrl2ParseCSV::EscapeTo(v, out.data(), marks);
          out.resize(static_cast<size_t>(end - out.data()));
          ASSERT_EQ(out, Reference(v, ',')) << length << " " << at;
        }
      }
    }
  }
}

}  // namespace
}  // namespace qrl2
