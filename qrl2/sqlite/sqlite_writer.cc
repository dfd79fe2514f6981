#include "qrl2/sqlite/sqlite_writer.h"

#ifdef CVT2CSV_WITH_SQLITE

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/io_error.h"
#include "qrl2/number_form.h"
#include "qrl2/qrl2.h"
#include "qrl2/sqlite/value_rules.h"
#include "qrl2/value_place.h"
#include "util/progress.h"
#include "util/shown_text.h"
#include "util/thousands.h"

namespace qrl2 {
namespace {

// What starts every SQLite database file.
constexpr std::string_view kDatabaseStart("SQLite format 3\0", 16);
// The files SQLite keeps beside a database, which it applies to a file of
// that name when it opens one.
constexpr const char* kJournals[] = {"-journal", "-wal", "-shm"};

// The database is busy in another connection: the run is refused.
struct TLocked {};

}  // namespace

// The library's failures as the program's.
class TSqliteOutput::TDatabase {
 public:
  // One thread uses it: no locks of its own. The file exists: a staged one
  // is never made here, so that one an interruption removed meanwhile is
  // not made again, to be left behind.
  explicit TDatabase(const std::string& path) {
    const int opened =
        sqlite3_open_v2(path.c_str(), &Db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (opened != SQLITE_OK) Fail(opened);
  }
  // Closing with a transaction open rolls it back.
  ~TDatabase() { sqlite3_close_v2(Db_); }
  TDatabase(const TDatabase&) = delete;
  TDatabase& operator=(const TDatabase&) = delete;

  sqlite3* Handle() const { return Db_; }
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
    if ((result & 0xFF) == SQLITE_BUSY || (result & 0xFF) == SQLITE_LOCKED) throw TLocked{};
    const int system = Db_ != nullptr ? sqlite3_system_errno(Db_) : 0;
    if (system != 0) throw platform::TIoError(system);
    if (result == SQLITE_FULL) throw platform::TIoError(platform::DiskFullCode());
    throw platform::TIoError(std::string("The database library failed: ") +
                             (Db_ != nullptr ? sqlite3_errmsg(Db_) : sqlite3_errstr(result)));
  }

  sqlite3* Db_ = nullptr;
};

namespace {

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

// The columns of the table of fields, in their order, with their types.
constexpr const char* kFieldColumns[][2] = {{"Table", "TEXT"},   {"Number", "INTEGER"},
                                            {"Name", "TEXT"},    {"Type", "TEXT"},
                                            {"SqlType", "TEXT"}, {"Decimal", "TEXT"}};

// The most fields a table of this library takes: its columns, and the
// values one statement binds.
int32_t MostFields(sqlite3* db) {
  return std::min(sqlite3_limit(db, SQLITE_LIMIT_COLUMN, -1),
                  sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, -1));
}

// Runs `step`, a database busy in another connection refused.
template <typename TStep>
TStatus UnlessLocked(const std::string& target, TStep step) {
  try {
    return step();
  } catch (const TLocked&) {
    return {TErrorCause::OutputLocked, 0, {}, target};
  }
}

}  // namespace

bool CanWriteSqlite() { return true; }

TSqliteOutput::TSqliteOutput(const TSqliteFormat& format) : Format_(format) {}
TSqliteOutput::~TSqliteOutput() = default;

bool TSqliteOutput::InPlace(const std::string& target) const {
  return platform::FileStartsWith(target, kDatabaseStart);
}

TParts TSqliteOutput::Parts() const {
  TParts parts;
  parts.Table = Table_;
  if (!SetAside_.empty()) parts.SetAside = "table \"" + util::ShownText(SetAside_, nullptr) + "\"";
  parts.Notes = Notes_;
  return parts;
}

TStatus TSqliteOutput::Begin(TOutputPlace& place, const TQrl2& table) {
  Target_ = place.TargetName;
  InPlace_ = place.Staged == nullptr;
  if (!InPlace_) {
    if (platform::FileExists(Target_) && !Format_.ReplaceTable) {
      return {TErrorCause::OutputNotDatabase, 0, {}, Target_};
    }
    for (const char* journal : kJournals) {
      const std::string name = Target_ + journal;
      if (platform::FileExists(name)) {
        return {TErrorCause::OutputJournalBeside, 0,
                util::ShownText(name, nullptr, util::kWhole) + " stands there, without the " +
                    "database it belongs to.",
                Target_};
      }
    }
  }
  Db_ = std::make_unique<TDatabase>(InPlace_ ? Target_ : place.Staged->Path());
  const int32_t fields = table.FieldNames().Count();
  const int32_t most = MostFields(Db_->Handle());
  if (fields > most) {
    return {TErrorCause::DatabaseLimit, 0,
            "The catalog has " + util::Thousands(static_cast<uint64_t>(fields)) +
                " fields; a table of this program's SQLite holds at most " +
                util::Thousands(static_cast<uint64_t>(most)) + " columns.",
            Target_};
  }
  return UnlessLocked(Target_, [&]() -> TStatus {
    if (InPlace_) {
      // At once, or not at all: a database another program writes is refused.
      Db_->Run("BEGIN IMMEDIATE");
      // Its readers may still hold it for a moment when the transaction commits.
      sqlite3_busy_timeout(Db_->Handle(), 5000);
    } else {
      // The file is new and takes its name only once whole: no journal is needed.
      Db_->Run("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN");
    }
    return {};
  });
}

TStatus TSqliteOutput::Write(const TQrl2& table) {
  return UnlessLocked(Target_, [&] {
    Notes_.clear();
    TStatus status = WriteTable(table, {}, Table_);
    // In the same transaction, refused or replaced alike.
    if (status.Ok() && table.SetAside() != nullptr) {
      status = WriteTable(*table.SetAside(), kSetAsideSuffix, SetAside_);
    }
    return status;
  });
}

TStatus TSqliteOutput::Finish() {
  return UnlessLocked(Target_, [&]() -> TStatus {
    Db_->Run("COMMIT");
    Db_->Close();
    Db_.reset();
    return {};
  });
}

void TSqliteOutput::Abandon() {
  if (Db_ != nullptr) sqlite3_exec(Db_->Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
  Db_.reset();
}

TStatus TSqliteOutput::WriteTable(const TQrl2& table, std::string_view suffix, std::string& made) {
  TDatabase& db = *Db_;
  const TSqliteFormat& format = Format_;
  const TKStringList& names = table.FieldNames();
  const TKStringList& types = table.FieldTypes();
  const int32_t fields = names.Count();
  const TKBaseList& records = table.Records();
  const int32_t recordCount = records.Count();
  TText text(format.Charset);

  std::vector<std::string> utf8Names;
  for (int32_t j = 0; j < fields; ++j) {
    utf8Names.emplace_back(text.Of(names.View(j), [j] { return FieldNamePlace(j); }));
  }
  const std::vector<std::string> columns = sqlite::ColumnNames(utf8Names);
  const std::string tableName = sqlite::TableName(
      std::string(text.Of(table.TableName(), [] { return std::string("Table name"); })) +
      std::string(suffix));

  // Each FLOAT field's column, from all its values.
  std::vector<TNumberColumn> numbers(static_cast<size_t>(fields));
  std::vector<size_t> floats;
  for (int32_t j = 0; j < fields; ++j) {
    if (types.View(j) == "FLOAT") floats.push_back(static_cast<size_t>(j));
  }
  for (int32_t r = 0; r < recordCount && !floats.empty(); ++r) {
    const TKStringList& values = *records.Get(r);
    for (const size_t f : floats) numbers[f].Take(values.View(static_cast<int32_t>(f)), r + 1);
  }
  std::vector<bool> isReal(static_cast<size_t>(fields), false);
  for (const size_t f : floats) {
    isReal[f] = numbers[f].Numeric();
    if (!isReal[f] && suffix.empty()) {
      Notes_.push_back(
          sqlite::TextFieldNote(names.View(static_cast<int32_t>(f)), numbers[f], &format.Charset));
    }
  }

  // A table of that name, refused or replaced with its rows of fields.
  const std::string quotedTable = sqlite::Quoted(tableName);
  const std::string fieldsTable = sqlite::Quoted(sqlite::kFieldsTable);
  {
    TStatement existing(
        db.Prepare("SELECT type FROM sqlite_schema WHERE name = ?1 COLLATE NOCASE AND type IN "
                   "('table', 'view')"));
    BindText(existing.get(), 1, tableName);
    if (sqlite3_step(existing.get()) == SQLITE_ROW) {
      const std::string type =
          reinterpret_cast<const char*>(sqlite3_column_text(existing.get(), 0));
      if (!format.ReplaceTable) {
        return {TErrorCause::TableExists, 0,
                std::string(type == "view" ? "A view" : "A table") + " \"" +
                    util::ShownText(tableName, nullptr) + "\" exists there already.",
                Target_};
      }
      existing.reset();
      db.Run((type == "view" ? "DROP VIEW " : "DROP TABLE ") + quotedTable);
    }
  }
  db.Run("CREATE TABLE IF NOT EXISTS " + fieldsTable +
         " (\"Table\" TEXT, \"Number\" INTEGER, \"Name\" TEXT, \"Type\" TEXT, \"SqlType\" TEXT, "
         "\"Decimal\" TEXT) STRICT");
  {
    // One that an earlier version made lacks the later columns.
    std::vector<std::string> held;
    {
      TStatement info(db.Prepare("SELECT name FROM pragma_table_info(" + std::string("'") +
                                 sqlite::kFieldsTable + "')"));
      while (sqlite3_step(info.get()) == SQLITE_ROW) {
        held.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 0)));
      }
    }
    for (const auto& [column, type] : kFieldColumns) {
      if (std::find(held.begin(), held.end(), column) == held.end()) {
        db.Run("ALTER TABLE " + fieldsTable + " ADD COLUMN " + sqlite::Quoted(column) + " " + type);
      }
    }
  }
  {
    TStatement gone(
        db.Prepare("DELETE FROM " + fieldsTable + " WHERE \"Table\" = ?1 COLLATE NOCASE"));
    BindText(gone.get(), 1, tableName);
    db.Check(sqlite3_step(gone.get()));
  }

  std::string create = "CREATE TABLE " + quotedTable + " (";
  std::string insert = "INSERT INTO " + quotedTable + " VALUES (";
  for (int32_t j = 0; j < fields; ++j) {
    const auto f = static_cast<size_t>(j);
    create += (j > 0 ? ", " : "") + sqlite::Quoted(columns[f]) + (isReal[f] ? " REAL" : " TEXT");
    insert += j > 0 ? ", ?" : "?";
  }
  // A table needs a column: one without fields gets one that stays empty.
  if (fields == 0) {
    create += "\"Field_1\" TEXT";
    insert += "NULL";
  }
  db.Run(create + ") STRICT");
  {
    TStatement field(db.Prepare("INSERT INTO " + fieldsTable +
                                " (\"Table\", \"Number\", \"Name\", \"Type\", \"SqlType\", "
                                "\"Decimal\") VALUES (?, ?, ?, ?, ?, ?)"));
    for (int32_t j = 0; j < fields; ++j) {
      const auto f = static_cast<size_t>(j);
      BindText(field.get(), 1, tableName);
      sqlite3_bind_int(field.get(), 2, j + 1);
      BindText(field.get(), 3, utf8Names[f]);
      BindText(field.get(), 4, types.View(j));
      BindText(field.get(), 5, isReal[f] ? "REAL" : "TEXT");
      if (isReal[f]) {
        BindText(field.get(), 6, numbers[f].Mark() == TDecimalMark::Comma ? "," : ".");
      } else {
        sqlite3_bind_null(field.get(), 6);
      }
      db.Check(sqlite3_step(field.get()));
      db.Check(sqlite3_reset(field.get()));
    }
  }

  TStatement row(db.Prepare(insert + ")"));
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
      if (isReal[static_cast<size_t>(j)]) {
        TDecimalMark mark = TDecimalMark::Either;
        double number = 0;
        if (ReadNumber(value, mark, number) == TNumberRead::Number) {
          sqlite3_bind_double(row.get(), column, number);
        } else {
          sqlite3_bind_null(row.get(), column);  // Empty, as the column's rule holds.
        }
        continue;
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
  made = tableName;
  return {};
}

}  // namespace qrl2

#else  // Built without the library.

namespace qrl2 {

class TSqliteOutput::TDatabase {};

bool CanWriteSqlite() { return false; }

TSqliteOutput::TSqliteOutput(const TSqliteFormat& format) : Format_(format) {}
TSqliteOutput::~TSqliteOutput() = default;

bool TSqliteOutput::InPlace(const std::string& /*target*/) const { return false; }

TStatus TSqliteOutput::Begin(TOutputPlace& /*place*/, const TQrl2& /*table*/) {
  return {TErrorCause::CannotCreateOutput, 0, {}};
}

TStatus TSqliteOutput::Write(const TQrl2& /*table*/) { return {}; }
TStatus TSqliteOutput::Finish() { return {}; }
void TSqliteOutput::Abandon() {}
TStatus TSqliteOutput::WriteTable(const TQrl2& /*table*/, std::string_view /*suffix*/,
                                  std::string& /*made*/) {
  return {};
}

TParts TSqliteOutput::Parts() const { return {}; }

}  // namespace qrl2

#endif

namespace qrl2 {

std::unique_ptr<TOutput> MakeSqliteOutput(const TOutputSettings& settings) {
  TSqliteFormat format(*settings.Charset);
  format.ReplaceTable = settings.ReplaceTable;
  return std::make_unique<TSqliteOutput>(format);
}

}  // namespace qrl2
