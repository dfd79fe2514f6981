#include "qrl2/csv/qrl2parsecsv.h"

namespace qrl2 {

std::string TQrl2ParseCSV::EscapeValue(std::string_view value) const {
  std::string scratch;
  return std::string(Escape(value, scratch));
}

size_t TQrl2ParseCSV::FindMarked(std::string_view value, size_t from) const {
  for (size_t i = from; i < value.size(); ++i) {
    if (Marked_[static_cast<unsigned char>(value[i])]) return i;
  }
  return value.size();
}

void TQrl2ParseCSV::UpdateMarked() const {
  // Only a one-byte separator is marked; CR stands in for one that is not.
  const char separator = Separator.size() == 1 ? Separator[0] : '\r';
  const char output = OutputSeparator.size() == 1 ? OutputSeparator[0] : '\r';
  if (MarkedValid_ && MarkedFor_[0] == separator && MarkedFor_[1] == output) return;
  MarkedValid_ = true;
  MarkedFor_[0] = separator;
  MarkedFor_[1] = output;
  Marked_.fill(false);
  for (char c : {'\r', '\n', '\\', separator, output})
    Marked_[static_cast<unsigned char>(c)] = true;
}

std::string_view TQrl2ParseCSV::Escape(std::string_view value, std::string& scratch) const {
  UpdateMarked();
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
