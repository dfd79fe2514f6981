// Writes a table as a table of an SQLite database, through the SQLite
// library when the build has it.
#ifndef CVT2CSV_QRL2_SQLITE_SQLITE_WRITER_H_
#define CVT2CSV_QRL2_SQLITE_SQLITE_WRITER_H_

#include <memory>
#include <string>
#include <vector>

#include "platform/charset.h"
#include "qrl2/output.h"

namespace qrl2 {

class TQrl2;

// A STRICT table named after the table: a REAL column for each FLOAT field
// whose values are numbers by qrl2::TNumberColumn's rule (empty values
// NULL), and a TEXT column holding the catalog's text for every other field
// (empty values empty text). The table "cvt2csv_fields" holds, for each
// catalog table in the database, each field's number, name, type name, SQL
// type and, for a REAL column, its decimal mark ("." or ",").
struct TSqliteFormat {
  explicit TSqliteFormat(platform::TCharset& charset) : Charset(charset) {}

  // The catalog's code page; a byte it cannot convert throws
  // platform::TCharsetError.
  platform::TCharset& Charset;
  // A table of the catalog's name, or a file that is not a database, is
  // replaced; without, it is refused.
  bool ReplaceTable = false;
};

// Whether this build writes SQLite databases.
bool CanWriteSqlite();

// The database output. A new database is written by the library by name,
// staged; a file that is not a database is replaced whole the same way. An
// existing database is added to in place, in one transaction in its own
// journal mode. Refuses a database another program holds locked, a journal
// beside a target without its database, and more fields than a table
// holds. Throws platform::TIoError, platform::TCharsetError and
// std::bad_alloc.
class TSqliteOutput : public TOutput {
 public:
  explicit TSqliteOutput(const TSqliteFormat& format);
  ~TSqliteOutput() override;
  bool ByName() const override { return true; }
  bool InPlace(const std::string& target) const override;
  TStatus Begin(TOutputPlace& place, const TQrl2& table) override;
  TStatus Write(const TQrl2& table) override;
  TStatus Finish() override;
  void Abandon() override;
  // The table the records went into, once written, the table of a rescue's
  // records set aside, "<name> (unsure)", and a note for each FLOAT field
  // that went in as text.
  TParts Parts() const override;

 private:
  class TDatabase;
  // Writes `table` into a table of its name followed by `suffix`, which
  // `made` then names; with no suffix, notes its fields of text.
  TStatus WriteTable(const TQrl2& table, std::string_view suffix, std::string& made);

  TSqliteFormat Format_;
  std::string Target_;
  bool InPlace_ = false;
  std::unique_ptr<TDatabase> Db_;
  std::string Table_;
  std::string SetAside_;
  std::vector<std::string> Notes_;
};

std::unique_ptr<TOutput> MakeSqliteOutput(const TOutputSettings& settings);

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_SQLITE_SQLITE_WRITER_H_
