// How a message names the place of a text that failed: a field's name or a
// record's value, counted from 1 as the user counts them.
#ifndef CVT2CSV_QRL2_VALUE_PLACE_H_
#define CVT2CSV_QRL2_VALUE_PLACE_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace qrl2 {

// "Field name 3" for the field of index 2.
inline std::string FieldNamePlace(int32_t field) {
  return "Field name " + std::to_string(field + 1);
}

// "Record 12, field Title" for record 12, counted from 1; the field's name
// as util::ShownText shows it.
inline std::string ValuePlace(int32_t record, std::string_view fieldName) {
  return "Record " + std::to_string(record) + ", field " + std::string(fieldName);
}

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_VALUE_PLACE_H_
