/*
 * Checks the shape of a text by hand before converting it, and keeps one verdict for a column of
 * such texts. ReadNumber scans sign, digits and mark, counts the significant digits, and calls
 * std::from_chars only on what passed. TNumberColumn::Take runs each value through it until one
 * makes the column text, and ignores the values after that.
 */
#include "qrl2/number_form.h"

#include <charconv>

namespace qrl2 {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

TNumberRead ReadNumber(std::string_view text, TDecimalMark& mark, double& value) {
  if (text.empty()) return TNumberRead::Empty;
  const bool negative = text[0] == '-';
  size_t i = negative ? 1 : 0;
  const size_t wholeStart = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  const size_t wholeDigits = i - wholeStart;
  // "0" and "0.25" have one whole digit and pass; "007" and "00.5" are refused, as a double would
  // not give back their leading zeros.
  if (wholeDigits == 0 || (wholeDigits > 1 && text[wholeStart] == '0')) {
    return TNumberRead::NotANumber;
  }
  TDecimalMark found = TDecimalMark::Either;
  size_t markAt = std::string_view::npos;
  if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
    found = text[i] == '.' ? TDecimalMark::Point : TDecimalMark::Comma;
    markAt = i++;
    const size_t fractionStart = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    if (i == fractionStart) return TNumberRead::NotANumber;
  }
  if (i != text.size()) return TNumberRead::NotANumber;
  // From the first digit that is not zero to the last given.
  int significant = 0;
  bool nonZero = false;
  // "0.00123" counts 3 and "4.90" counts 3; "0.000" counts none, so a zero of any length passes
  // the limit.
  for (size_t k = wholeStart; k < text.size(); ++k) {
    if (k == markAt) continue;
    nonZero = nonZero || text[k] != '0';
    significant += nonZero ? 1 : 0;
  }
  if (negative && !nonZero) return TNumberRead::NotANumber;
  if (significant > kNumberDigits) return TNumberRead::TooManyDigits;
  // A comma's number is read from a copy with a point.
  const char* parsed = text.data();
  std::string pointed;
  if (found == TDecimalMark::Comma) {
    // std::from_chars takes only a point, whatever the locale. The swap keeps the length, so `end`
    // below fits either text.
    pointed.assign(text);
    pointed[markAt] = '.';
    parsed = pointed.data();
  }
  const auto end = parsed + text.size();
  const auto result = std::from_chars(parsed, end, value);
  if (result.ec != std::errc() || result.ptr != end) return TNumberRead::NotANumber;
  mark = found;
  return TNumberRead::Number;
}

void TNumberColumn::Take(std::string_view text, int32_t record) {
  if (Why_ != TWhy::None) return;
  TDecimalMark mark = TDecimalMark::Either;
  double value = 0;
  const TNumberRead read = ReadNumber(text, mark, value);
  if (read == TNumberRead::Empty) return;
  if (read == TNumberRead::Number) {
    // A whole number fits both forms, so it neither sets nor breaks the column's mark.
    if (mark == TDecimalMark::Either) return;
    if (Mark_ == TDecimalMark::Either) {
      Mark_ = mark;
      MarkRecord_ = record;
      MarkValue_.assign(text);
      return;
    }
    if (mark == Mark_) return;
  }
  Why_ = read == TNumberRead::NotANumber      ? TWhy::NotANumber
         : read == TNumberRead::TooManyDigits ? TWhy::TooManyDigits
                                              : TWhy::MixedMarks;
  Record_ = record;
  Value_.assign(text);
}

}  // namespace qrl2
