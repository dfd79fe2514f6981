// How a catalog's names go into an SQLite database: as identifiers that
// any text can be, unique where SQLite compares them.
#ifndef CVT2CSV_QRL2_SQLITE_VALUE_RULES_H_
#define CVT2CSV_QRL2_SQLITE_VALUE_RULES_H_

#include <string>
#include <string_view>
#include <vector>

#include "qrl2/number_form.h"

namespace platform {
class TCharset;
}

namespace qrl2::sqlite {

// The table that holds each field's number, name, type and column, for
// every catalog in the database.
constexpr char kFieldsTable[] = "cvt2csv_fields";

// `name` as an SQL identifier that any text can be: in double quotes, each
// double quote doubled.
std::string Quoted(std::string_view name);

// Column names for `names`, unique as SQLite compares them, ignoring the
// case of ASCII letters: a name met again gets "_2", "_3" and so on, the
// first number that makes it unique; an empty one is "Field" and its number.
std::vector<std::string> ColumnNames(const std::vector<std::string>& names);

// The name of the table for a catalog table named `name`: "Table" for an
// empty one, and "_" before one that SQLite keeps for itself ("sqlite_...")
// and before the table of fields' name.
std::string TableName(std::string_view name);

// The line that says why the FLOAT field `name` is a column of text, by
// what `column` found: 'Field Rating is text: record 17 holds "N/A".'. The
// name and the values, in the catalog's bytes, are shown through
// util::ShownText from `charset`.
std::string TextFieldNote(std::string_view name, const TNumberColumn& column,
                          platform::TCharset* charset);

}  // namespace qrl2::sqlite

#endif  // CVT2CSV_QRL2_SQLITE_VALUE_RULES_H_
