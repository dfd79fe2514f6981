#include "qrl2/sqlite/sqlite_writer.h"

#ifdef CVT2CSV_WITH_SQLITE

#include <sqlite3.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/io_error.h"
#include "qrl2/qrl2.h"
#include "qrl2/sqlite/value_rules.h"
#include "qrl2/value_place.h"
#include "util/progress.h"
#include "util/shown_text.h"

namespace qrl2 {
namespace {

constexpr const char* kFieldsTable = "cvt2csv_fields";

// The library's failures as the program's.
class TDatabase {
 public:
  // One thread uses it: no locks of its own.
  // The staged file exists and is empty; it is never made here, so that one
  // an interruption removed meanwhile is not made again, to be left behind.
  explicit TDatabase(const std::string& path) {
    const int opened =
        sqlite3_open_v2(path.c_str(), &Db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (opened != SQLITE_OK) Fail(opened);
  }
  ~TDatabase() { sqlite3_close(Db_); }
  TDatabase(const TDatabase&) = delete;
  TDatabase& operator=(const TDatabase&) = delete;

  void Run(const std::string& sql) {
    Check(sqlite3_exec(Db_, sql.c_str(), nullptr, nullptr, nullptr));
  }
  sqlite3_stmt* Prepare(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    Check(sqlite3_prepare_v2(Db_, sql.c_str(), -1, &statement, nullptr));
    return statement;
  }
  void Check(int result) {
    if (result != SQLITE_OK && result != SQLITE_DONE && result != SQLITE_ROW) Fail(result);
  }
  void Close() {
    Check(sqlite3_close(Db_));
    Db_ = nullptr;
  }

 private:
  // The system's reason where the library met one, as for every other
  // output; the library's own text otherwise.
  [[noreturn]] void Fail(int result) {
    if (result == SQLITE_NOMEM) throw std::bad_alloc();
    const int system = Db_ != nullptr ? sqlite3_system_errno(Db_) : 0;
    if (system != 0) throw platform::TIoError(system);
    if (result == SQLITE_FULL) throw platform::TIoError(platform::DiskFullCode());
    throw platform::TIoError(std::string("The database library failed: ") +
                             (Db_ != nullptr ? sqlite3_errmsg(Db_) : sqlite3_errstr(result)));
  }

  sqlite3* Db_ = nullptr;
};

struct TFinalize {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using TStatement = std::unique_ptr<sqlite3_stmt, TFinalize>;

// Converts the catalog's text to UTF-8; where it is left as it is, the view
// points into the catalog's own bytes.
class TText {
 public:
  explicit TText(platform::TCharset& charset) : Charset_(charset) {}
  template <typename TWhere>
  std::string_view Of(std::string_view bytes, TWhere where) {
    return Charset_.ToUtf8OrThrow(bytes, Utf8_, where);
  }

 private:
  platform::TCharset& Charset_;
  std::string Utf8_;
};

// Binds `text`, which lives until the statement is stepped; an empty one is
// empty text, never NULL.
void BindText(sqlite3_stmt* statement, int column, std::string_view text) {
  sqlite3_bind_text(statement, column, text.empty() ? "" : text.data(),
                    static_cast<int>(text.size()), SQLITE_STATIC);
}

}  // namespace

bool CanWriteSqlite() { return true; }

TParts TSqliteOutput::Parts() const {
  TParts parts;
  parts.Table = Table_;
  return parts;
}

TStatus TSqliteOutput::Begin(TOutputPlace& place, const TQrl2& /*table*/) {
  Place_ = &place;
  return {};
}

TStatus TSqliteOutput::Write(const TQrl2& table) {
  const TSqliteFormat& format = Format_;
  const TKStringList& names = table.FieldNames();
  const TKStringList& types = table.FieldTypes();
  const int32_t fields = names.Count();
  TText text(format.Charset);

  std::vector<std::string> utf8Names;
  for (int32_t j = 0; j < fields; ++j) {
    utf8Names.emplace_back(text.Of(names.View(j), [j] { return FieldNamePlace(j); }));
  }
  const std::vector<std::string> columns = sqlite::ColumnNames(utf8Names);
  const std::string tableName = sqlite::TableName(
      std::string(text.Of(table.TableName(), [] { return std::string("Table name"); })));
  Table_ = tableName;
  std::vector<bool> isFloat;
  for (int32_t j = 0; j < fields; ++j) isFloat.push_back(types.View(j) == "FLOAT");

  {
    TDatabase db(Place_->Staged->Path());
    // The file is new and takes its name only once whole: no journal is needed.
    db.Run("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN");
    std::string create = "CREATE TABLE " + sqlite::Quoted(tableName) + " (";
    std::string insert = "INSERT INTO " + sqlite::Quoted(tableName) + " VALUES (";
    for (int32_t j = 0; j < fields; ++j) {
      const auto f = static_cast<size_t>(j);
      create += (j > 0 ? ", " : "") + sqlite::Quoted(columns[f]) + (isFloat[f] ? " ANY" : " TEXT");
      insert += j > 0 ? ", ?" : "?";
    }
    // A table needs a column: one without fields gets one that stays empty.
    if (fields == 0) {
      create += "\"Field_1\" TEXT";
      insert += "NULL";
    }
    db.Run(create + ") STRICT");
    const std::string fieldsTable =
        sqlite::ColumnNames({tableName, kFieldsTable}).back();  // Never the table's own name.
    db.Run("CREATE TABLE " + sqlite::Quoted(fieldsTable) +
           " (\"Number\" INTEGER, \"Name\" TEXT, \"Type\" TEXT) STRICT");
    {
      TStatement field(
          db.Prepare("INSERT INTO " + sqlite::Quoted(fieldsTable) + " VALUES (?, ?, ?)"));
      for (int32_t j = 0; j < fields; ++j) {
        const std::string& name = utf8Names[static_cast<size_t>(j)];
        const std::string_view type = types.View(j);
        sqlite3_bind_int(field.get(), 1, j + 1);
        BindText(field.get(), 2, name);
        BindText(field.get(), 3, type);
        db.Check(sqlite3_step(field.get()));
        db.Check(sqlite3_reset(field.get()));
      }
    }

    TStatement row(db.Prepare(insert + ")"));
    const TKBaseList& records = table.Records();
    const int32_t recordCount = records.Count();
    util::TProgress* const progress = table.Progress();
    if (progress != nullptr) progress->Begin(util::TStage::Writing, recordCount);
    // A converted value's text lives here until its row is stepped; one left
    // as it is is the table's own.
    std::vector<std::string> converted(static_cast<size_t>(fields));
    for (int32_t r = 0; r < recordCount; ++r) {
      if (progress != nullptr && r % 4096 == 0) progress->Reached(r);
      const TKStringList& values = *records.Get(r);
      for (int32_t j = 0; j < fields; ++j) {
        const std::string_view value = values.View(j);
        const int column = j + 1;
        if (isFloat[static_cast<size_t>(j)]) {
          int64_t integer = 0;
          double real = 0;
          const sqlite::TStored stored = sqlite::StoredAs(value, integer, real);
          if (stored == sqlite::TStored::Integer) {
            sqlite3_bind_int64(row.get(), column, integer);
            continue;
          }
          if (stored == sqlite::TStored::Real) {
            sqlite3_bind_double(row.get(), column, real);
            continue;
          }
        }
        auto where = [&] {
          return ValuePlace(r + 1, util::ShownText(names.View(j), &format.Charset));
        };
        std::string_view utf8 = text.Of(value, where);
        if (utf8.data() != value.data()) {
          std::string& held = converted[static_cast<size_t>(j)];
          held.assign(utf8.data(), utf8.size());
          utf8 = held;
        }
        BindText(row.get(), column, utf8);
      }
      db.Check(sqlite3_step(row.get()));
      db.Check(sqlite3_reset(row.get()));
    }
    row.reset();
    db.Run("COMMIT");
    db.Close();
  }
  return {};
}

}  // namespace qrl2

#else  // Built without the library.

namespace qrl2 {

bool CanWriteSqlite() { return false; }

TStatus TSqliteOutput::Begin(TOutputPlace& /*place*/, const TQrl2& /*table*/) {
  return {TErrorCause::CannotCreateOutput, 0, {}};
}

TStatus TSqliteOutput::Write(const TQrl2& /*table*/) { return {}; }

TParts TSqliteOutput::Parts() const { return {}; }

}  // namespace qrl2

#endif

namespace qrl2 {

std::unique_ptr<TOutput> MakeSqliteOutput(const TOutputSettings& settings) {
  return std::make_unique<TSqliteOutput>(TSqliteFormat(*settings.Charset));
}

}  // namespace qrl2
