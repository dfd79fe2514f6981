#include "qrl2/csv/qrl2parsecsv.h"

namespace qrl2 {
namespace {
bool IsOneByte(const std::string& separator, char c) {
  return separator.size() == 1 && separator[0] == c;
}
}  // namespace

std::string TQrl2ParseCSV::EscapeValue(std::string_view value) const {
  std::string result;
  AppendEscaped(value, result);
  return result;
}

void TQrl2ParseCSV::AppendEscaped(std::string_view value, std::string& out) const {
  out.reserve(out.size() + value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c == '\r') {
      out += "\\n";
    } else if (c == '\n') {
      // A CR LF pair gives one mark, its CR's; a lone LF gives its own.
      if (i == 0 || value[i - 1] != '\r') out += "\\n";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (IsOneByte(Separator, c) || IsOneByte(OutputSeparator, c)) {
      out += '\\';
      out += c;
    } else {
      out += c;
    }
  }
}

}  // namespace qrl2
