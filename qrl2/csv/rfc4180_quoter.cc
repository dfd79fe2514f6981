#include "qrl2/csv/rfc4180_quoter.h"

#include <initializer_list>
#include <utility>

namespace qrl2 {

TRfc4180Quoter::TRfc4180Quoter(std::string separator) : Separator_(std::move(separator)) {
  for (char c : {'"', '\r', '\n'}) Quoted_.Add(static_cast<unsigned char>(c));
  if (Separator_.size() == 1) Quoted_.Add(static_cast<unsigned char>(Separator_[0]));
  Quote_.Add('"');
}

char* TRfc4180Quoter::QuoteTo(std::string_view value, char* out) const {
  // Most values need no quotes: they are copied as they are looked at, and
  // only a value found to need them is written again, quoted.
  if (Separator_.size() <= 1 || value.find(Separator_) == std::string_view::npos) {
    const char* p = value.data();
    const char* const end = p + value.size();
    char* to = out;
    while (end - p >= 16 && Quoted_.Copy16(p, to) == 0) {
      p += 16;
      to += 16;
    }
    const auto rest = static_cast<size_t>(end - p);
    if (rest < 16 && Quoted_.CopyShortIfClear(p, rest, to)) return to + rest;
  }
  // Quoted, each double quote doubled.
  *out++ = '"';
  out =
      Quote_.CopyMarked(value.data(), value.data() + value.size(), out, [](const char*, char* to) {
        *to++ = '"';
        *to++ = '"';
        return to;
      });
  *out++ = '"';
  return out;
}

std::string TRfc4180Quoter::Quoted(std::string_view value) const {
  std::string quoted(MaxQuotedSize(value.size()), '\0');
  quoted.resize(static_cast<size_t>(QuoteTo(value, quoted.data()) - quoted.data()));
  return quoted;
}

}  // namespace qrl2
