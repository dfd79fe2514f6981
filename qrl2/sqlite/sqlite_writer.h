// Writes a table as a table of an SQLite database, through the SQLite
// library when the build has it.
#ifndef CVT2CSV_QRL2_SQLITE_SQLITE_WRITER_H_
#define CVT2CSV_QRL2_SQLITE_SQLITE_WRITER_H_

#include <string>

#include "platform/charset.h"

namespace qrl2 {

class TQrl2;

// A STRICT table named after the table, a TEXT column for each STRING field
// and an ANY column for each FLOAT field, whose values are integers or
// reals where SQLite gives them back as the same text (see StoredAs) and
// text otherwise; empty values are empty text. A second table,
// "cvt2csv_fields", holds each field's number, name and type name.
struct TSqliteFormat {
  explicit TSqliteFormat(platform::TCharset& charset) : Charset(charset) {}

  // The catalog's code page; a byte it cannot convert throws
  // platform::TCharsetError.
  platform::TCharset& Charset;
  // Whether an existing file of that name is replaced; without, the save fails.
  bool Replace = true;
};

// Whether this build writes SQLite databases.
bool CanWriteSqlite();

// Writes `table` to a new database of that name, which appears whole or not
// at all: an existing file is replaced whole, never changed. False when the
// file cannot be made (or this build writes no databases). Throws
// platform::TIoError, platform::TCharsetError and std::bad_alloc.
bool WriteSqliteTable(const TQrl2& table, const std::string& fileName, const TSqliteFormat& format);

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_SQLITE_SQLITE_WRITER_H_
