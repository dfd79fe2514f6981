// RFC 4180 quoting, as spreadsheets and most CSV readers expect it: a field that
// holds the separator, a double quote, CR or LF is put in double quotes, with
// each inner double quote doubled; line breaks stay as they are.
#ifndef CVT2CSV_QRL2_CSV_RFC4180_QUOTER_H_
#define CVT2CSV_QRL2_CSV_RFC4180_QUOTER_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "qrl2/csv/mark_scan.h"

namespace qrl2 {

class TRfc4180Quoter {
 public:
  explicit TRfc4180Quoter(std::string separator);

  // Writes `value` at `out`, in quotes where needed, and returns the end of
  // what it wrote; `out` has room for MaxQuotedSize(value.size()) bytes.
  // Always inlined: most values need no quotes, and the look that finds so
  // copies them too, in fewer steps than a call takes.
  __attribute__((always_inline)) char* QuoteTo(std::string_view value, char* out) const {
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
    return QuotedTo(value, out);
  }
  static size_t MaxQuotedSize(size_t size) { return 2 * size + 2; }
  // The same, as a string.
  std::string Quoted(std::string_view value) const;
  // The bytes that make a value need quotes, when they alone do; null for a
  // separator of several bytes, which only a search finds.
  const TMarkSet* QuotedMarks() const { return Separator_.size() <= 1 ? &Quoted_ : nullptr; }

 private:
  // Writes `value` in quotes, each double quote doubled.
  __attribute__((always_inline)) char* QuotedTo(std::string_view value, char* out) const {
    *out++ = '"';
    out = Quote_.CopyMarked(value.data(), value.data() + value.size(), out,
                            [](const char*, char* to) {
                              *to++ = '"';
                              *to++ = '"';
                              return to;
                            });
    *out++ = '"';
    return out;
  }

  std::string Separator_;
  TMarkSet Quoted_;  // A double quote, CR, LF and a one-byte separator.
  TMarkSet Quote_;   // The double quote alone, which is doubled.
};

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_CSV_RFC4180_QUOTER_H_
