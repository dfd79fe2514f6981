// How a catalog's values and names go into an SQLite table so that each
// reads back as the catalog's text: a FLOAT value is a number only where
// SQLite gives that number back as exactly the same text.
#ifndef CVT2CSV_QRL2_SQLITE_VALUE_RULES_H_
#define CVT2CSV_QRL2_SQLITE_VALUE_RULES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qrl2::sqlite {

enum class TStored { Text, Integer, Real };

// How a FLOAT value is stored: an integer where the text is one in its own
// form (no sign but "-", no leading zero, not "-0", within 64 bits), a real
// where it is a plain decimal that SQLite shows as the same text (digits, a
// point and digits, at most 15 significant, no trailing zero but in "x.0",
// between 0.0001 and 10^15 in size, not negative zero); text otherwise. The
// number goes into `integer` or `real`.
TStored StoredAs(std::string_view text, int64_t& integer, double& real);

// `name` as an SQL identifier that any text can be: in double quotes, each
// double quote doubled.
std::string Quoted(std::string_view name);

// Column names for `names`, unique as SQLite compares them, ignoring the
// case of ASCII letters: a name met again gets "_2", "_3" and so on, the
// first number that makes it unique; an empty one is "Field" and its number.
std::vector<std::string> ColumnNames(const std::vector<std::string>& names);

// The name of the table for a catalog table named `name`: "Table" for an
// empty one, and "_" before one that SQLite keeps for itself ("sqlite_...").
std::string TableName(std::string_view name);

}  // namespace qrl2::sqlite

#endif  // CVT2CSV_QRL2_SQLITE_VALUE_RULES_H_
