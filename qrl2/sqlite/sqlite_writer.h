// Writes a table as a table of an SQLite database, through the SQLite
// library when the build has it.
#ifndef CVT2CSV_QRL2_SQLITE_SQLITE_WRITER_H_
#define CVT2CSV_QRL2_SQLITE_SQLITE_WRITER_H_

#include <memory>
#include <string>

#include "platform/charset.h"
#include "qrl2/output.h"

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
};

// Whether this build writes SQLite databases.
bool CanWriteSqlite();

// The database output: a new database, written by the library by name; an
// existing file is replaced whole, never changed. Throws platform::TIoError,
// platform::TCharsetError and std::bad_alloc.
class TSqliteOutput : public TOutput {
 public:
  explicit TSqliteOutput(const TSqliteFormat& format) : Format_(format) {}
  bool ByName() const override { return true; }
  TStatus Begin(TOutputPlace& place, const TQrl2& table) override;
  TStatus Write(const TQrl2& table) override;
  TStatus Finish() override { return {}; }
  // The table the records went into, once written.
  TParts Parts() const override;

 private:
  TSqliteFormat Format_;
  TOutputPlace* Place_ = nullptr;
  std::string Table_;
};

std::unique_ptr<TOutput> MakeSqliteOutput(const TOutputSettings& settings);

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_SQLITE_SQLITE_WRITER_H_
