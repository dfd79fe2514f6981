// Straight into SQLite: columns typed from all their values, names that need
// quoting, the table of fields, a rescue; an existing database added to in
// one transaction that a failure or a stop undoes; journals, locks and a
// table too wide refused with their reasons.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <string>
#include <vector>

#include "cvt2csv/testing/e2e_fixture.h"
#include "qrl2/testing/file_builder.h"

namespace {

using namespace cvt2csv::testing;
using qrl2::testing::BuildFile;
using qrl2::testing::TTable;

// Runs the built program on small catalogs written into a test folder, then opens the databases it
// made with the SQLite library and compares their contents. The fixture's helpers divide the work:
// one makes a catalog, one makes a database with foreign content, and others read rows back or
// take a whole database as text. A test of a refusal or a failure takes such a dump first, runs
// the program, checks its words or exit code, and expects the same dump afterwards. Connections a
// test opens itself stand in for other programs, so when they open and close is part of the case.
const std::string kDatabaseStart("SQLite format 3\0", 16);

// Adds direct access to SQLite to the end-to-end fixture. The base class's SetUp still writes
// in.cvt, a catalog "Movies" of two records, which the tests here use wherever the contents do not
// matter.
class Cvt2CsvSqlite : public Cvt2Csv {
 protected:
  // The library takes names in UTF-8 on every system.
  std::string PathOf(const std::string& database) const {
    // The name goes from UTF-8 to the system's path form and back, so that joining it to the
    // folder does not pass through a Windows code page.
    return (Dir_ / fs::u8path(database)).u8string();
  }
  // Each row of `sql`'s answer, its columns joined by "|".
  std::vector<std::string> Query(const std::string& database, const std::string& sql) {
    sqlite3* db = nullptr;
    std::vector<std::string> rows;
    // Without SQLITE_OPEN_CREATE a database the program failed to make is an error here, not a new
    // empty file. Write access lets SQLite roll back a hot journal when the database is first
    // read.
    EXPECT_EQ(sqlite3_open_v2(PathOf(database).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    // EXPECT, not ASSERT, because an ASSERT cannot return from a function that returns a value.
    // After an error the statement stays null, the loop below is skipped and the answer is empty.
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK)
        << sql << ": " << sqlite3_errmsg(db);
    while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
      std::string row;
      for (int c = 0; c < sqlite3_column_count(statement); ++c) {
        // SQLite turns a number into text here, so a REAL 8 reads as "8.0" and tells itself from
        // the text "8". An SQL NULL comes back as a null pointer and is written as "NULL". The
        // pointer holds only until the next step, hence the copy into the row.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
        row += (c > 0 ? "|" : "") + std::string(text == nullptr ? "NULL" : text);
      }
      rows.push_back(row);
    }
    // The statement goes first: sqlite3_close refuses to close a connection that still has one,
    // and the open connection could then disturb the program's next run.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
  }
  // Every table's definition and rows, in order.
  std::vector<std::string> Dump(const std::string& database) {
    // The definitions come first, so a changed column or an added table shows up in a comparison
    // even where no row differs.
    std::vector<std::string> dump =
        Query(database, "SELECT type, name, sql FROM sqlite_schema ORDER BY name");
    for (const std::string& table :
         Query(database, "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name")) {
      // The quotes let a name such as "Movies (unsure)" through. A double quote within the name is
      // not doubled, so a dump suits databases whose table names hold none.
      for (const std::string& row :
           Query(database, "SELECT * FROM \"" + table + "\" ORDER BY rowid")) {
        dump.push_back(table + ": " + row);
      }
    }
    EXPECT_EQ(Query(database, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    return dump;
  }
  // A database of another program's: a table "budget" of `rows` rows.
  void MakeBudget(const std::string& database, int rows, const char* journalMode = "DELETE") {
    // sqlite3_open creates the file when there is none. The table is created without IF NOT
    // EXISTS, so the name must not already hold a "budget".
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(PathOf(database).c_str(), &db), SQLITE_OK);
    // Set before BEGIN, since SQLite cannot switch to or from WAL inside a transaction. WAL mode
    // is recorded in the file and so still holds when the program opens the database later.
    Exec(db, std::string("PRAGMA journal_mode=") + journalMode);
    Exec(db, "CREATE TABLE budget (item TEXT, amount REAL); BEGIN");
    for (int i = 0; i < rows; ++i) {
      // Row 0 is "item 0" with 0.5 and row 3 is "item 3" with 3.5, so a lost or changed row is
      // seen in a dump.
      Exec(db, "INSERT INTO budget VALUES ('item " + std::to_string(i) + "', " + std::to_string(i) +
                   ".5)");
    }
    Exec(db, "COMMIT");
    // Closing the last connection moves a WAL log into the database and removes it, so the test
    // starts from the database file alone.
    sqlite3_close(db);
  }
  static void Exec(sqlite3* db, const std::string& sql) {
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sql << ": " << sqlite3_errmsg(db);
  }
  // A catalog of `records` records, with a numeric rating.
  void WriteMovies(const std::string& name, const std::string& table, int records) {
    // The number after a field's name is its type: 0 shows up as STRING in the table of fields and
    // 1 as FLOAT.
    TTable movies{table, {{"Title", 0}, {"Rating", 1}}, {}};
    for (int i = 0; i < records; ++i) {
      // Record 13 is "Film 13" rated "3.5". The ratings share one decimal mark, so no note about a
      // text column joins the expected words.
      movies.Records.push_back({"Film " + std::to_string(i), std::to_string(i % 10) + ".5"});
    }
    WriteFile(Dir_ / name, BuildFile(movies));
  }
};

TEST_F(Cvt2CsvSqlite, AFloatFieldOfNumbersIsARealColumnAndAnyOtherIsText) {
  TTable table{"Films", {{"Title", 0}, {"Rating", 1}, {"Score", 1}, {"Mark", 1}}, {}};
  // Rating uses a point and Score a comma, each throughout, and an empty value does not stop a
  // column from being numeric. The one "N/A" makes all of Mark text.
  const std::vector<std::vector<std::string>> values = {
      {"Caf\xE9\r\n", "7.7", "7,5", "1"}, {"b", "4.90", "8", "N/A"}, {"c", "", "", "2"},
      {"d", "-12", "-0,25", "007"},       {"e", "10", "1,5", "3"},
  };
  for (const auto& record : values) table.Records.push_back(record);
  WriteFile(Dir_ / "films.cvt", BuildFile(table));
  // One "Caf\xE9" is too little text to be sure of its page: the program says so.
  const auto run = Run({"--sqlite", "films.cvt", "films.db"});
  EXPECT_EQ(run.Words, kConverted + "Field Mark is text: record 2 holds \"N/A\".\r\n" +
                           "The text was read as CP1252, which it did not plainly show; if letters "
                           "look wrong, name its page, as --charset=CP1251.\r\n");
  EXPECT_EQ(run.ExitCode, 0);
  // A numeric column turns "4.90" into 4.9, "-0,25" into -0.25 and an empty value into NULL, while
  // the text column keeps "007" as written. In SQL || binds tighter than =, so the last column
  // compares Title with the whole of "Café" and its CR LF; only the first record gives 1.
  EXPECT_EQ(
      Query("films.db",
            "SELECT typeof(Rating), Rating, typeof(Score), Score, typeof(Mark), Mark, "
            "Title = 'Caf\xC3\xA9' || char(13, 10) FROM Films ORDER BY rowid"),
      (std::vector<std::string>{"real|7.7|real|7.5|text|1|1", "real|4.9|real|8.0|text|N/A|0",
                                "null|NULL|null|NULL|text|2|0", "real|-12.0|real|-0.25|text|007|0",
                                "real|10.0|real|1.5|text|3|0"}));
  // Numbers compare, sort and average as numbers.
  EXPECT_EQ(Query("films.db", "SELECT count(*) FROM Films WHERE Rating > 5"),
            std::vector<std::string>{"2"});
  // As text "7.7" would sort before "10", so this order shows that the values are compared as
  // numbers.
  EXPECT_EQ(Query("films.db",
                  "SELECT group_concat(Rating, ' ') FROM "
                  "(SELECT Rating FROM Films ORDER BY Rating DESC)"),
            std::vector<std::string>{"10.0 7.7 4.9 -12.0"});
  // The empty rating is NULL and left out of the average: (7.7 + 4.9 - 12 + 10) / 4 = 2.65.
  // Counted as zero, it would give 2.12.
  EXPECT_EQ(Query("films.db", "SELECT avg(Rating) FROM Films"), std::vector<std::string>{"2.65"});
  // Decimal keeps the mark the catalog used, which the REAL values no longer show. It is NULL for
  // a column stored as text.
  EXPECT_EQ(Query("films.db",
                  "SELECT Number, Name, Type, SqlType, Decimal FROM cvt2csv_fields "
                  "WHERE \"Table\" = 'Films' ORDER BY Number"),
            (std::vector<std::string>{"1|Title|STRING|TEXT|NULL", "2|Rating|FLOAT|REAL|.",
                                      "3|Score|FLOAT|REAL|,", "4|Mark|FLOAT|TEXT|NULL"}));
  // Names and values in a note are shown safely.
  WriteFile(
      Dir_ / "odd.cvt",
      BuildFile({"T", {{"R\x1B[2J", 1}, {"Q", 1}}, {{"1,5", "1"}, {"2.5", "2"}, {"1", "x\x07"}}}));
  // Each value of R is a number by itself, but "1,5" and "2.5" use different marks, so the column
  // stays text. The escape and bell bytes appear as \x1B and \x07 instead of reaching the console.
  EXPECT_EQ(Run({"--sqlite", "odd.cvt", "odd.db"}).Words,
            kConverted +
                "Field R\\x1B[2J is text: record 1 holds \"1,5\" and record 2 holds \"2.5\", two "
                "decimal marks.\r\nField Q is text: record 3 holds \"x\\x07\".\r\n");
  EXPECT_EQ(Run({"--sqlite", "--quiet", "odd.cvt", "quiet.db"}).Words, "");
}

// SQLite reserves names that start with "sqlite_", so the table gets a leading underscore. It also
// compares column names without regard to case, so "TITLE" beside "Title" becomes "TITLE_2". The
// table of fields still records the field's own name, "TITLE".
TEST_F(Cvt2CsvSqlite, AnyNameWorksAndTheFieldsAreKept) {
  WriteFile(Dir_ / "names.cvt",
            BuildFile({"sqlite_films \"x\"",
                       {{"Title", 0}, {"TITLE", 0}, {"a \"b\"; DROP TABLE t", 1}},
                       {{"a", "b", "3"}}}));
  EXPECT_EQ(Run({"--quiet", "--sqlite", "names.cvt", "names.db"}).ExitCode, 0);
  // Within a quoted SQL name a double quote is written twice. In the next query the name is a
  // string literal in single quotes, so its double quotes stand as they are.
  EXPECT_EQ(Query("names.db", "SELECT * FROM \"_sqlite_films \"\"x\"\"\""),
            std::vector<std::string>{"a|b|3.0"});
  EXPECT_EQ(Query("names.db", "SELECT name FROM pragma_table_info('_sqlite_films \"x\"')"),
            (std::vector<std::string>{"Title", "TITLE_2", "a \"b\"; DROP TABLE t"}));
  EXPECT_EQ(Query("names.db", "SELECT * FROM cvt2csv_fields ORDER BY Number"),
            (std::vector<std::string>{"_sqlite_films \"x\"|1|Title|STRING|TEXT|NULL",
                                      "_sqlite_films \"x\"|2|TITLE|STRING|TEXT|NULL",
                                      "_sqlite_films \"x\"|3|a \"b\"; DROP TABLE t|FLOAT|REAL|."}));
}

TEST_F(Cvt2CsvSqlite, ANameOutsideAsciiIsThatName) {
  const std::string name = "caf\xC3\xA9 \xE6\x98\xA0\xE7\x94\xBB.db";
  EXPECT_EQ(Run({"--quiet", "--sqlite", "in.cvt", name}).ExitCode, 0);
  EXPECT_TRUE(fs::exists(Dir_ / fs::u8path(name)));
  // A count always answers with one row, so a size of 1 means that the table of fields exists in a
  // database that opens under this name.
  EXPECT_EQ(Query(name, "SELECT count(*) FROM cvt2csv_fields").size(), 1u);
}

// Another program's table stays; a table of the same name only with
// --replace; two catalogs live in one database.
TEST_F(Cvt2CsvSqlite, AnExistingDatabaseIsAddedToAndNeverEmptied) {
  MakeBudget("my.db", 3);
  const std::vector<std::string> budget = Query("my.db", "SELECT * FROM budget");
  EXPECT_EQ(Run({"--sqlite", "in.cvt", "my.db"}).Words, kConverted);
  EXPECT_EQ(Query("my.db", "SELECT * FROM budget"), budget);
  EXPECT_EQ(Query("my.db", "SELECT count(*) FROM Movies"), std::vector<std::string>{"2"});

  // Taken after the first conversion, so the refused run must leave the converted table and its
  // rows in the table of fields unchanged, not just "budget".
  const std::vector<std::string> before = Dump("my.db");
  const auto refused = Run({"--sqlite", "in.cvt", "my.db"});
  EXPECT_EQ(refused.Words, kBanner +
                               "Cannot write database file.\r\n"
                               "A table \"Movies\" exists there already.\r\n"
                               "my.db is left as it is: --replace replaces that table, and its "
                               "rows in the table of fields.\r\n");
  EXPECT_EQ(refused.ExitCode, 1);
  EXPECT_EQ(Dump("my.db"), before);

  // The name differs from "Movies" only in case, which is the same table to SQLite. The
  // replacement brings the new catalog's spelling, and the old spelling's rows must leave the
  // table of fields too.
  WriteMovies("more.cvt", "MOVIES", 5);
  EXPECT_EQ(Run({"--quiet", "--sqlite", "--replace", "more.cvt", "my.db"}).ExitCode, 0);
  EXPECT_EQ(Query("my.db", "SELECT count(*) FROM Movies"), std::vector<std::string>{"5"});
  EXPECT_EQ(Query("my.db", "SELECT \"Table\", count(*) FROM cvt2csv_fields GROUP BY 1"),
            std::vector<std::string>{"MOVIES|2"});
  WriteMovies("other.cvt", "Other", 4);
  EXPECT_EQ(Run({"--quiet", "--sqlite", "other.cvt", "my.db"}).ExitCode, 0);
  EXPECT_EQ(Query("my.db", "SELECT \"Table\", count(*) FROM cvt2csv_fields GROUP BY 1 ORDER BY 1"),
            (std::vector<std::string>{"MOVIES|2", "Other|2"}));
  // The order is by byte, so capitals come before small letters.
  EXPECT_EQ(Query("my.db", "SELECT name FROM sqlite_schema ORDER BY name"),
            (std::vector<std::string>{"MOVIES", "Other", "budget", "cvt2csv_fields"}));
  EXPECT_EQ(Query("my.db", "SELECT * FROM budget"), budget);
  // The four are in.cvt, more.cvt, other.cvt and my.db: no journal or temporary file may stay
  // behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir_), fs::directory_iterator()), 4);
}

// A rescue's records that the bytes cannot vouch for go into a table of
// their own, in the same transaction, refused and replaced alike.
TEST_F(Cvt2CsvSqlite, ARescuesRecordsSetAsideGoIntoATableOfTheirOwn) {
  qrl2::testing::TFileBuilder file;
  file.Head().String("Movies").Long(1).Long(6).Byte(0).String("Title");
  file.Prefix().String("Metropolis").Prefix().String("M");
  // The damaged record stands third, between "M" and "Solaris". These two neighbours are the ones
  // set aside below, while "Metropolis", "Stalker" and "Ran" go into the main table.
  file.Long(7).StringWithLength(-9, "");  // A record no length of which can be.
  file.Prefix().String("Solaris").Prefix().String("Stalker").Prefix().String("Ran");
  WriteFile(Dir_ / "damaged.cvt", file.Bytes());
  const auto rescued = Run({"--recover", "--quiet", "--sqlite", "damaged.cvt", "out.db"});
  // Exit code 3 tells a rescue with losses from success (0) and from a refusal (1). Its account is
  // printed even with --quiet.
  EXPECT_EQ(rescued.ExitCode, 3);
  EXPECT_NE(rescued.Words.find("2 of them set aside in table \"Movies (unsure)\"."),
            std::string::npos)
      << rescued.Words;
  EXPECT_EQ(Query("out.db", "SELECT * FROM Movies"),
            (std::vector<std::string>{"Metropolis", "Stalker", "Ran"}));
  EXPECT_EQ(Query("out.db", "SELECT * FROM \"Movies (unsure)\""),
            (std::vector<std::string>{"M", "Solaris"}));
  EXPECT_EQ(Query("out.db", "SELECT \"Table\", Name FROM cvt2csv_fields ORDER BY 1"),
            (std::vector<std::string>{"Movies|Title", "Movies (unsure)|Title"}));
  const std::vector<std::string> before = Dump("out.db");
  EXPECT_EQ(Run({"--recover", "--sqlite", "damaged.cvt", "out.db"}).ExitCode, 1);
  EXPECT_EQ(Dump("out.db"), before);
  // An equal dump shows that both tables were replaced and that neither their rows nor their rows
  // in the table of fields were doubled.
  EXPECT_EQ(Run({"--recover", "--replace", "--sqlite", "damaged.cvt", "out.db"}).ExitCode, 3);
  EXPECT_EQ(Dump("out.db"), before);
}

TEST_F(Cvt2CsvSqlite, AFileThatIsNoDatabaseIsReplacedOnlyWithLeave) {
  WriteFile(Dir_ / "notes.db", "my notes\r\n");
  const auto refused = Run({"--sqlite", "in.cvt", "notes.db"});
  EXPECT_EQ(refused.Words, kBanner +
                               "Cannot write database file.\r\n"
                               "notes.db is not an SQLite database and is left as it is: "
                               "--replace replaces it whole.\r\n");
  EXPECT_EQ(refused.ExitCode, 1);
  EXPECT_EQ(ReadFile(Dir_ / "notes.db"), "my notes\r\n");
  EXPECT_EQ(Run({"--sqlite", "--replace", "in.cvt", "notes.db"}).Words, kConverted);
  EXPECT_EQ(Query("notes.db", "SELECT count(*) FROM Movies"), std::vector<std::string>{"2"});
  // These last cases concern the command line: options that exclude each other, --replace without
  // --sqlite, and a database sent to standard output. The latter two end with exit code 2, unlike
  // the 1 of a refused database.
  EXPECT_EQ(Run({"--sqlite", "--csv", "in.cvt", "out.db"}).Words,
            kBanner + "--sqlite and --csv cannot be used together.\r\n");
  EXPECT_EQ(Run({"--replace", "in.cvt", "out.csv"}).ExitCode, 2);
  const auto dash = Run({"--sqlite", "in.cvt", "-"});
  EXPECT_EQ(dash.ExitCode, 2);
  EXPECT_NE(dash.Words.find("A database cannot be written to standard output."), std::string::npos);
}

// A failure while the rows go in, by a byte the page cannot convert in the
// last record and by a file-size limit: the database is as it was.
TEST_F(Cvt2CsvSqlite, AFailureWritingIntoADatabaseLeavesItAsItWas) {
  MakeBudget("my.db", 100);
  TTable bad{"Movies", {{"Title", 0}}, {}};
  for (int i = 0; i < 20000; ++i) bad.Records.push_back({"Film " + std::to_string(i)});
  // CP1253 has no character for the byte AA. It stands in the last record, so the failure comes
  // after 20,000 good ones and there is real work to undo.
  bad.Records.push_back({"\xAA"});
  WriteFile(Dir_ / "bad.cvt", BuildFile(bad));
  const std::vector<std::string> before = Dump("my.db");
  const std::string bytes = ReadFile(Dir_ / "my.db");
  EXPECT_EQ(Run({"--quiet", "--sqlite", "--charset=CP1253", "bad.cvt", "my.db"}).ExitCode, 1);
  // Byte for byte, which is stricter than a dump: pages that were rewritten or added would show
  // even if the rows were the same.
  EXPECT_EQ(ReadFile(Dir_ / "my.db"), bytes);
  if (!kWindows) {
    WriteMovies("large.cvt", "Movies", 200000);
    platform::testing::TRunOptions limited;
    // Leaves the database room to grow by 1 MiB, which 200,000 records exceed, so a write fails
    // partway. The fixture expects no signal, so the program must get past the one POSIX sends at
    // this limit and report the error.
    limited.FileSizeLimit = bytes.size() + (1 << 20);
    const auto cut = Run({"--sqlite", "large.cvt", "my.db"}, limited);
    EXPECT_EQ(cut.Words, kBanner + "Database conversion error: I/O error 27\r\n");
    EXPECT_EQ(cut.ExitCode, 1);
  }
  EXPECT_EQ(Dump("my.db"), before);
  // in.cvt, my.db and bad.cvt, and large.cvt where the limited run took place; a journal left
  // behind would add to the count.
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir_), fs::directory_iterator()),
            kWindows ? 3 : 4);
}

#ifndef _WIN32
// Stopped while its rows go in: the journal undoes the transaction at the
// next open, whatever the database's journal mode.
TEST_F(Cvt2CsvSqlite, AStopWhileWritingIntoADatabaseLeavesItAsItWas) {
  // Enough records that the program is still writing when the signal arrives; a run that finished
  // first would fail the check of its signal.
  WriteMovies("large.cvt", "Movies", 300000);
  for (const char* mode : {"DELETE", "WAL"}) {
    // Each mode needs a fresh database, since "budget" is still there from the round before.
    fs::remove(Dir_ / "my.db");
    MakeBudget("my.db", 100, mode);
    const std::vector<std::string> before = Dump("my.db");
    const uintmax_t size = fs::file_size(Dir_ / "my.db");
    platform::testing::TRunOptions stopped;
    stopped.InterruptSignal = SIGINT;
    // Once the rows have taken a few pages, in the database or in its log.
    stopped.InterruptWhen = [&] {
      std::error_code error;
      const uintmax_t db = fs::file_size(Dir_ / "my.db", error);
      const uintmax_t wal = fs::file_size(Dir_ / "my.db-wal", error);
      // In DELETE mode the rows make the database itself grow, in WAL mode the log. For a missing
      // log file_size gives the largest value there is, so without the check of `error` the signal
      // would go out before any row was written.
      return db > size + (256 << 10) || (!error && wal > (256 << 10));
    };
    stopped.WorkingDirectory = Dir_.string();
    // Started directly, not through the fixture's Run, which expects that no signal ends the
    // program. That is also why the working folder is set by hand above.
    const auto result = platform::testing::Run(platform::testing::BesideThisProgram(CVT2CSV_BINARY),
                                               {"--sqlite", "large.cvt", "my.db"}, stopped);
    EXPECT_EQ(result.Signal, SIGINT) << mode;
    // Opening the database for the dump is the recovery under test: SQLite rolls back the journal,
    // or ignores log entries that were never committed.
    EXPECT_EQ(Dump("my.db"), before) << mode;
  }
}
#endif

// A journal beside the target: a database's own is applied to it, and the
// table goes in whole; one without its database is refused, so that SQLite
// never applies it to the new file.
TEST_F(Cvt2CsvSqlite, AJournalBesideTheTargetIsNeverAppliedToTheNewTable) {
  // Another program holds the database open in WAL mode, its last rows in the log.
  MakeBudget("wal.db", 10, "WAL");
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(PathOf("wal.db").c_str(), &holder), SQLITE_OK);
  // The holder stays open, so this row remains in the log. A program that looked at the database
  // file alone would miss it; the count of 11 below, 10 and this one, shows that it was kept.
  Exec(holder, "INSERT INTO budget VALUES ('late', 1)");
  ASSERT_TRUE(fs::exists(Dir_ / "wal.db-wal"));
  EXPECT_EQ(Run({"--sqlite", "in.cvt", "wal.db"}).Words, kConverted);
  sqlite3_close(holder);
  EXPECT_EQ(Query("wal.db", "SELECT count(*) FROM budget"), std::vector<std::string>{"11"});
  EXPECT_EQ(Query("wal.db", "SELECT count(*) FROM Movies"), std::vector<std::string>{"2"});
  EXPECT_EQ(Query("wal.db", "PRAGMA integrity_check"), std::vector<std::string>{"ok"});

  // A program killed inside a transaction left a hot journal: the files as
  // it left them, copied while its transaction was open.
  MakeBudget("held.db", 10);
  const std::vector<std::string> budget = Query("held.db", "SELECT * FROM budget");
  sqlite3* killed = nullptr;
  ASSERT_EQ(sqlite3_open(PathOf("held.db").c_str(), &killed), SQLITE_OK);
  // With a cache of one page SQLite must write changed pages into the database before the commit.
  // The file on disk then holds half a transaction, and only the journal can restore it.
  Exec(killed, "PRAGMA cache_size=1; BEGIN; DELETE FROM budget");
  for (int i = 0; i < 2000; ++i) Exec(killed, "INSERT INTO budget VALUES (zeroblob(100), 0)");
  // The copies have no lock on them, so to SQLite their writer is gone and the journal is to be
  // rolled back. The journal's name must follow the database's, or SQLite would not connect the
  // two.
  fs::copy_file(Dir_ / "held.db", Dir_ / "hot.db");
  fs::copy_file(Dir_ / "held.db-journal", Dir_ / "hot.db-journal");
  Exec(killed, "ROLLBACK");
  sqlite3_close(killed);
  EXPECT_EQ(Run({"--sqlite", "in.cvt", "hot.db"}).Words, kConverted);
  // The ten deleted rows are back and the 2,000 blobs are gone, so the journal was applied before
  // the new table went in.
  EXPECT_EQ(Query("hot.db", "SELECT * FROM budget"), budget);
  EXPECT_EQ(Query("hot.db", "SELECT count(*) FROM Movies"), std::vector<std::string>{"2"});
  EXPECT_EQ(Query("hot.db", "PRAGMA integrity_check"), std::vector<std::string>{"ok"});

  // The journals of a database that is gone.
  for (const char* journal : {"-journal", "-wal", "-shm"}) {
    WriteFile(Dir_ / (std::string("gone.db") + journal), "an earlier database's journal");
    const auto refused = Run({"--sqlite", "in.cvt", "gone.db"});
    EXPECT_EQ(refused.Words, kBanner + "Cannot write database file.\r\ngone.db" + journal +
                                 " stands there, without the database it belongs to.\r\n"
                                 "SQLite would apply that journal of an earlier database to a new "
                                 "gone.db: move it away, or choose another output name.\r\n")
        << journal;
    EXPECT_EQ(refused.ExitCode, 1);
    EXPECT_FALSE(fs::exists(Dir_ / "gone.db"));
    // Removed so that the next round finds only its own journal, as the expected message names
    // one.
    fs::remove(Dir_ / (std::string("gone.db") + journal));
  }
}

TEST_F(Cvt2CsvSqlite, ADatabaseAnotherProgramWritesIsRefused) {
  MakeBudget("my.db", 3);
  const std::vector<std::string> before = Dump("my.db");
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(PathOf("my.db").c_str(), &writer), SQLITE_OK);
  // Takes the write lock at once, without changing anything. Others can still read the database in
  // this state, so the refusal has to come from the attempt to write.
  Exec(writer, "BEGIN IMMEDIATE");
  const auto refused = Run({"--sqlite", "in.cvt", "my.db"});
  EXPECT_EQ(refused.Words, kBanner +
                               "Cannot write database file.\r\n"
                               "my.db is locked by another program: close it and try again.\r\n");
  EXPECT_EQ(refused.ExitCode, 1);
  // The lock is released before the dump, which then shows whether the refused run changed
  // anything.
  Exec(writer, "ROLLBACK");
  sqlite3_close(writer);
  EXPECT_EQ(Dump("my.db"), before);
}

TEST_F(Cvt2CsvSqlite, MoreFieldsThanATableHoldsAreRefusedBeforeAnythingIsWritten) {
  // Starts with no fields and one empty record; the loop below gives both one entry per column.
  TTable wide{"Wide", {}, {{}}};
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  // A limit of -1 asks for the current value without changing it. The smaller of the two counts,
  // as a row inserted with one bound variable per column needs room under both.
  const int most = std::min(sqlite3_limit(db, SQLITE_LIMIT_COLUMN, -1),
                            sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, -1));
  sqlite3_close(db);
  if (kWindows) {
    // The program's own library, not the one the test reads with.
    GTEST_SKIP() << "the Windows program's library holds " << most << " columns or more";
  }
  // Runs to `most` inclusive and so makes one field too many: a limit of 2,000 gives the 2,001
  // fields named in the expected message.
  for (int j = 0; j <= most; ++j) {
    wide.Fields.push_back({"F" + std::to_string(j), 0});
    wide.Records[0].push_back("v");
  }
  WriteFile(Dir_ / "wide.cvt", BuildFile(wide));
  MakeBudget("my.db", 3);
  const std::vector<std::string> before = Dump("my.db");
  // Once with no database there, where none may be created, and once with an existing one, which
  // must stay as it was.
  for (const char* output : {"new.db", "my.db"}) {
    const auto refused = Run({"--sqlite", "wide.cvt", output});
    EXPECT_EQ(refused.Words, kBanner +
                                 "Cannot write database file.\r\nThe catalog has 2,001 "
                                 "fields; a table of this program's SQLite holds at most "
                                 "2,000 columns.\r\nA database cannot hold this catalog: "
                                 "--csv writes all of it as a CSV file, and --xlsx as a "
                                 "workbook.\r\n")
        << output;
    EXPECT_EQ(refused.ExitCode, 1);
  }
  EXPECT_FALSE(fs::exists(Dir_ / "new.db"));
  EXPECT_EQ(Dump("my.db"), before);
}

TEST_F(Cvt2CsvSqlite, ARescueWritesTheSameRecordsAsTheCsv) {
  TTable table{"T", {{"Title", 0}}, {}};
  for (int i = 0; i < 40; ++i) table.Records.push_back({"Film " + std::to_string(i)});
  std::string bytes = BuildFile(table);
  // The cut falls inside the text of "Film 39", so the file ends before its last record does and
  // the rescue reports a loss with exit code 3.
  bytes.resize(bytes.size() - 3);  // Cut inside the last record.
  WriteFile(Dir_ / "cut.cvt", bytes);
  const auto rescued = Run({"--quiet", "--recover", "--sqlite", "cut.cvt", "cut.db"});
  EXPECT_EQ(rescued.ExitCode, 3);
  // Without the header line the CSV holds records only. The titles contain no separator, quote or
  // line end, so joining the database's rows with CR LF must give the same bytes.
  Run({"--quiet", "--recover", "--csv", "--no-header", "cut.cvt", "cut.csv"});
  std::string csv;
  for (const std::string& row : Query("cut.db", "SELECT Title FROM T ORDER BY rowid")) {
    csv += row + "\r\n";
  }
  EXPECT_EQ(csv, ReadFile(Dir_ / "cut.csv"));
}

}  // namespace
