#include "qrl2/csv/qrl2parsecsv.h"

namespace qrl2 {

std::string TQrl2ParseCSV::EscapeValue(std::string_view value) const {
  std::string scratch;
  return std::string(Escape(value, scratch));
}

size_t TQrl2ParseCSV::FindMarked(std::string_view value, size_t from) const {
  // Only a one-byte separator is marked; -1 matches no byte.
  const int separator = Separator.size() == 1 ? static_cast<unsigned char>(Separator[0]) : -1;
  const int output =
      OutputSeparator.size() == 1 ? static_cast<unsigned char>(OutputSeparator[0]) : -1;
  for (size_t i = from; i < value.size(); ++i) {
    const int b = static_cast<unsigned char>(value[i]);
    if (b == '\r' || b == '\n' || b == '\\' || b == separator || b == output) return i;
  }
  return value.size();
}

std::string_view TQrl2ParseCSV::Escape(std::string_view value, std::string& scratch) const {
  size_t i = FindMarked(value, 0);
  if (i == value.size()) return value;
  scratch.assign(value.data(), i);
  while (i < value.size()) {
    const char c = value[i];
    if (c == '\r') {
      scratch += "\\n";
    } else if (c == '\n') {
      // A CR LF pair gives one mark, its CR's; a lone LF gives its own.
      if (i == 0 || value[i - 1] != '\r') scratch += "\\n";
    } else {
      scratch += '\\';
      scratch += c;
    }
    const size_t next = FindMarked(value, i + 1);
    scratch.append(value.data() + i + 1, next - i - 1);
    i = next;
  }
  return scratch;
}

}  // namespace qrl2
