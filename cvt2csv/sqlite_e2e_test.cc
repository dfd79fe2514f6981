// Straight into SQLite: every value read back with its stored type and its
// text, names that need quoting, the table of fields, a rescue, and a failed
// write that leaves the earlier database as it was.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "cvt2csv/testing/e2e_fixture.h"

namespace {

using namespace cvt2csv::testing;
using qrl2::testing::BuildFile;
using qrl2::testing::TTable;

class Cvt2CsvSqlite : public Cvt2Csv {
 protected:
  // Each row of `sql`'s answer, its columns joined by "|".
  std::vector<std::string> Query(const std::string& database, const std::string& sql) {
    sqlite3* db = nullptr;
    std::vector<std::string> rows;
    // The library takes names in UTF-8 on every system.
    const std::string path = (Dir_ / fs::u8path(database)).u8string();
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
    while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
      std::string row;
      for (int c = 0; c < sqlite3_column_count(statement); ++c) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
        row += (c > 0 ? "|" : "") + std::string(text == nullptr ? "NULL" : text);
      }
      rows.push_back(row);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
  }
};

TEST_F(Cvt2CsvSqlite, EveryValueReadsBackAsTheCatalogsTextTypedWhereExact) {
  const std::vector<std::pair<std::string, std::string>> values = {
      {"1927", "integer"}, {"-42", "integer"}, {"7.5", "real"}, {"7.0", "real"},
      {"007", "text"},     {"7.50", "text"},   {"1e5", "text"}, {" 12", "text"},
      {"N/A", "text"},     {"-0", "text"},     {"", "text"},    {"0.00001", "text"},
  };
  TTable table{"Films", {{"Title", 0}, {"Rating", 1}}, {}};
  for (const auto& [value, type] : values) table.Records.push_back({"Caf\xE9\r\n", value});
  WriteFile(Dir_ / "films.cvt", BuildFile(table));
  // One "Caf\xE9" is too little text to be sure of its page: the program says so.
  EXPECT_EQ(Run({"--sqlite", "films.cvt", "films.db"}).Words,
            kConverted +
                "The text was read as CP1252, which it did not plainly show; if letters "
                "look wrong, name its page, as --charset=CP1251.\r\n");
  const std::vector<std::string> rows =
      Query("films.db",
            "SELECT typeof(Rating), CAST(Rating AS TEXT), Title = 'Caf\xC3\xA9' || "
            "char(13, 10) FROM Films ORDER BY rowid");
  ASSERT_EQ(rows.size(), values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(rows[i], values[i].second + "|" + values[i].first + "|1") << values[i].first;
  }
  // Numbers compare and sort as numbers.
  EXPECT_EQ(Query("films.db", "SELECT count(*) FROM Films WHERE Rating BETWEEN 7 AND 2000"),
            std::vector<std::string>{"3"});
}

TEST_F(Cvt2CsvSqlite, AnyNameWorksAndTheFieldsAreKept) {
  WriteFile(Dir_ / "names.cvt",
            BuildFile({"sqlite_films \"x\"",
                       {{"Title", 0}, {"TITLE", 0}, {"a \"b\"; DROP TABLE t", 1}},
                       {{"a", "b", "3"}}}));
  EXPECT_EQ(Run({"--quiet", "--sqlite", "names.cvt", "names.db"}).ExitCode, 0);
  EXPECT_EQ(Query("names.db", "SELECT * FROM \"_sqlite_films \"\"x\"\"\""),
            std::vector<std::string>{"a|b|3"});
  EXPECT_EQ(Query("names.db", "SELECT name FROM pragma_table_info('_sqlite_films \"x\"')"),
            (std::vector<std::string>{"Title", "TITLE_2", "a \"b\"; DROP TABLE t"}));
  EXPECT_EQ(Query("names.db", "SELECT * FROM cvt2csv_fields ORDER BY Number"),
            (std::vector<std::string>{"1|Title|STRING", "2|TITLE|STRING",
                                      "3|a \"b\"; DROP TABLE t|FLOAT"}));
}

TEST_F(Cvt2CsvSqlite, ANameOutsideAsciiIsThatName) {
  const std::string name = "caf\xC3\xA9 \xE6\x98\xA0\xE7\x94\xBB.db";
  EXPECT_EQ(Run({"--quiet", "--sqlite", "in.cvt", name}).ExitCode, 0);
  EXPECT_TRUE(fs::exists(Dir_ / fs::u8path(name)));
  EXPECT_EQ(Query(name, "SELECT count(*) FROM cvt2csv_fields").size(), 1u);
}

TEST_F(Cvt2CsvSqlite, AnExistingDatabaseIsReplacedWholeOrNotAtAll) {
  EXPECT_EQ(Run({"--quiet", "--sqlite", "in.cvt", "out.db"}).ExitCode, 0);
  const std::string earlier = ReadFile(Dir_ / "out.db");
  // A byte the page cannot convert fails the write: the earlier file stays.
  WriteFile(Dir_ / "bad.cvt", BuildFile({"T", {{"Title", 0}}, {{"ok"}, {"\xAA"}}}));
  const auto failed = Run({"--quiet", "--sqlite", "--charset=CP1253", "bad.cvt", "out.db"});
  EXPECT_EQ(failed.ExitCode, 1);
  EXPECT_EQ(ReadFile(Dir_ / "out.db"), earlier);
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir_), fs::directory_iterator()), 3);
  EXPECT_EQ(Run({"--sqlite", "--csv", "in.cvt", "out.db"}).Words,
            kBanner + "--sqlite and --csv cannot be used together.\r\n");
  const auto dash = Run({"--sqlite", "in.cvt", "-"});
  EXPECT_EQ(dash.ExitCode, 2);
  EXPECT_NE(dash.Words.find("A database cannot be written to standard output."), std::string::npos);
}

TEST_F(Cvt2CsvSqlite, ARescueWritesTheSameRecordsAsTheCsv) {
  TTable table{"T", {{"Title", 0}}, {}};
  for (int i = 0; i < 40; ++i) table.Records.push_back({"Film " + std::to_string(i)});
  std::string bytes = BuildFile(table);
  bytes.resize(bytes.size() - 3);  // Cut inside the last record.
  WriteFile(Dir_ / "cut.cvt", bytes);
  const auto rescued = Run({"--quiet", "--recover", "--sqlite", "cut.cvt", "cut.db"});
  EXPECT_EQ(rescued.ExitCode, 3);
  Run({"--quiet", "--recover", "--csv", "--no-header", "cut.cvt", "cut.csv"});
  std::string csv;
  for (const std::string& row : Query("cut.db", "SELECT Title FROM T ORDER BY rowid")) {
    csv += row + "\r\n";
  }
  EXPECT_EQ(csv, ReadFile(Dir_ / "cut.csv"));
}

}  // namespace
