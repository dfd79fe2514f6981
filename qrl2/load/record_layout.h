// The sizes of the parts of a database file's table after its head, which
// both ways of loading records count with.
#ifndef CVT2CSV_QRL2_LOAD_RECORD_LAYOUT_H_
#define CVT2CSV_QRL2_LOAD_RECORD_LAYOUT_H_

#include <cstddef>

namespace qrl2 {

// Every string is a 32-bit length, then that many bytes.
constexpr size_t kLengthSize = 4;
// A field descriptor is a type byte, then the field's name.
constexpr size_t kFieldTypeSize = 1;
// Each record begins with bytes that hold nothing the table keeps.
constexpr size_t kRecordPrefixSize = 4;

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_LOAD_RECORD_LAYOUT_H_
