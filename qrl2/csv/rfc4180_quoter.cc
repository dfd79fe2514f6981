/*
 * Fills the two byte sets that the inline QuoteTo scans with, and wraps it for callers that want a
 * string.
 */
#include "qrl2/csv/rfc4180_quoter.h"

#include <initializer_list>
#include <utility>

namespace qrl2 {

TRfc4180Quoter::TRfc4180Quoter(std::string separator) : Separator_(std::move(separator)) {
  for (char c : {'"', '\r', '\n'}) Quoted_.Add(static_cast<unsigned char>(c));
  // A longer separator stays out of the set; QuoteTo searches for it.
  if (Separator_.size() == 1) Quoted_.Add(static_cast<unsigned char>(Separator_[0]));
  Quote_.Add('"');
}

std::string TRfc4180Quoter::Quoted(std::string_view value) const {
  std::string quoted(MaxQuotedSize(value.size()), '\0');
  quoted.resize(static_cast<size_t>(QuoteTo(value, quoted.data()) - quoted.data()));
  return quoted;
}

}  // namespace qrl2
