// Why loading or saving a table failed, as a value that callers switch on,
// with the error code and text that the table reports for it.
#ifndef CVT2CSV_QRL2_ERROR_H_
#define CVT2CSV_QRL2_ERROR_H_

#include <cstdint>

namespace qrl2 {

// Values of TQrl2::ErrorCode().
constexpr int32_t kNoError = 0;
constexpr int32_t kInvalidDatabase = 2;
constexpr int32_t kCannotOpen = 3;

enum class TErrorCause {
  None,
  NotACatalog,         // The signature is not QRL.
  NoTables,            // The head counts no table.
  FirstBlockNotTable,  // The first block is of another kind.
  EndOfFile,           // The file ends before what its counts and lengths promise.
  BadStringLength,     // A string length that cannot be.
  RecordsCut,          // The same two, among the records: the head and fields are
  RecordBadLength,     // whole, and the records that can be read could be rescued.
  CannotOpenInput,
  CannotCreateOutput,
};

constexpr int32_t ErrorCodeOf(TErrorCause cause) {
  switch (cause) {
    case TErrorCause::None:
      return kNoError;
    case TErrorCause::CannotOpenInput:
    case TErrorCause::CannotCreateOutput:
      return kCannotOpen;
    default:
      return kInvalidDatabase;
  }
}

// The text that begins with a number and a hyphen; empty for None.
constexpr const char* ErrorTextOf(TErrorCause cause) {
  switch (cause) {
    case TErrorCause::None:
      return "";
    case TErrorCause::NotACatalog:
      return "1-File's Signature must be QRL";
    case TErrorCause::NoTables:
      return "2-number of tables must be at least 1";
    case TErrorCause::FirstBlockNotTable:
      return "3-First Block must be a TABLE";
    case TErrorCause::EndOfFile:
    case TErrorCause::RecordsCut:
      return "5-Unexpected end of file";
    case TErrorCause::BadStringLength:
    case TErrorCause::RecordBadLength:
      return "6-Invalid string length";
    case TErrorCause::CannotOpenInput:
      return "4-Unable to open file for reading";
    case TErrorCause::CannotCreateOutput:
      return "1-Unable to open the file for writing";
  }
  return "";
}

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_ERROR_H_
