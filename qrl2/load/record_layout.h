// The signature of a database file, the sizes of the parts of its table
// after its head, and the decoding of a string length in either order, which
// the reader of the head shares with the walk of a record
// (qrl2/load/record_walk.h: the smallest record, a record's values).
#ifndef CVT2CSV_QRL2_LOAD_RECORD_LAYOUT_H_
#define CVT2CSV_QRL2_LOAD_RECORD_LAYOUT_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "util/coding.h"

namespace qrl2 {

// Every database file begins with these bytes.
constexpr std::string_view kSignature = "QRL";
// Every string is a 32-bit length, then that many bytes.
constexpr size_t kLengthSize = 4;
// A field descriptor is a type byte, then the field's name.
constexpr size_t kFieldTypeSize = 1;
// Each record begins with bytes that hold nothing the table keeps.
constexpr size_t kRecordPrefixSize = 4;

// The string length at `p`, in the order the file keeps its lengths: low
// byte first, or high byte first.
inline uint32_t LengthAt(const void* p, bool lowFirst) {
  const auto* b = static_cast<const unsigned char*>(p);
  return lowFirst ? util::DecodeFixed32LE(b) : util::DecodeFixed32BE(b);
}

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_LOAD_RECORD_LAYOUT_H_
