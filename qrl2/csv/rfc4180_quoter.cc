#include "qrl2/csv/rfc4180_quoter.h"

namespace qrl2 {

std::string_view TRfc4180Quoter::Quote(std::string_view value, std::string& scratch) const {
  const bool needsQuotes =
      value.find_first_of("\"\r\n") != std::string_view::npos ||
      (!Separator_.empty() && value.find(Separator_) != std::string_view::npos);
  if (!needsQuotes) return value;
  scratch.assign(1, '"');
  for (char c : value) {
    if (c == '"') scratch += '"';
    scratch += c;
  }
  scratch += '"';
  return scratch;
}

}  // namespace qrl2
