#include "qrl2/csv/rfc4180_quoter.h"

#include <initializer_list>
#include <utility>

namespace qrl2 {

TRfc4180Quoter::TRfc4180Quoter(std::string separator) : Separator_(std::move(separator)) {
  for (char c : {'"', '\r', '\n'}) Quoted_.Add(static_cast<unsigned char>(c));
  if (Separator_.size() == 1) Quoted_.Add(static_cast<unsigned char>(Separator_[0]));
}

std::string_view TRfc4180Quoter::Quote(std::string_view value, std::string& scratch) const {
  const bool needsQuotes =
      Quoted_.AnyIn(value.data(), value.size()) ||
      (Separator_.size() > 1 && value.find(Separator_) != std::string_view::npos);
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
