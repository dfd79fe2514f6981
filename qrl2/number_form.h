// The one rule by which a FLOAT field is a column of numbers in the outputs
// that type a column as a whole (a database's REAL column, a workbook's
// number cells): every value that is not empty reads as a decimal number,
// all in one form, and each number gives back the value's digits.
#ifndef CVT2CSV_QRL2_NUMBER_FORM_H_
#define CVT2CSV_QRL2_NUMBER_FORM_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace qrl2 {

// The mark between a number's whole part and its fraction; Either for a
// whole number, which reads the same in both forms.
enum class TDecimalMark : uint8_t { Either, Point, Comma };

// What a value reads as.
enum class TNumberRead : uint8_t {
  Empty,
  Number,
  NotANumber,     // Not "-"? digits (mark digits)?, or digits the number does not give back.
  TooManyDigits,  // More significant digits than a double holds to the last one.
};

// Most significant digits a double holds exactly as given.
constexpr int kNumberDigits = 15;

// Reads `text` as a decimal number: an optional "-", digits with no leading
// zero but a lone one, then optionally a point or a comma and digits; no
// other sign, space, separator of thousands or exponent; not a negative
// zero ("-0", "-0.00"); at most kNumberDigits significant digits, trailing
// zeros of the fraction among them. A Number sets `mark` and `value`.
TNumberRead ReadNumber(std::string_view text, TDecimalMark& mark, double& value);

// Decides whether a column is numeric from each of its values in turn:
// numeric while every value is Empty or a Number and the marks used agree.
class TNumberColumn {
 public:
  enum class TWhy : uint8_t { None, NotANumber, TooManyDigits, MixedMarks };

  // Takes the value of record `record` (counted from 1); nothing once the
  // column is text.
  void Take(std::string_view text, int32_t record);
  bool Numeric() const { return Why_ == TWhy::None; }
  // The column's form: Point when no value has a fraction.
  TDecimalMark Mark() const { return Mark_ == TDecimalMark::Comma ? Mark_ : TDecimalMark::Point; }

  // Why the column is text: the record and value that made it so and, for
  // MixedMarks, the first record and value of the other form.
  TWhy Why() const { return Why_; }
  int32_t Record() const { return Record_; }
  const std::string& Value() const { return Value_; }
  int32_t MarkRecord() const { return MarkRecord_; }
  const std::string& MarkValue() const { return MarkValue_; }

 private:
  TWhy Why_ = TWhy::None;
  TDecimalMark Mark_ = TDecimalMark::Either;
  int32_t Record_ = 0;
  std::string Value_;
  int32_t MarkRecord_ = 0;
  std::string MarkValue_;
};

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_NUMBER_FORM_H_
