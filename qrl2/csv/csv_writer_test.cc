/*
 * Checks the delimited text of tables along two paths. The fixture's Save goes through SaveToCSV
 * to a file in a temporary folder and reads it back, while Written calls WriteCsvTable on memory
 * with a set number of helpers, so that the threads vary on any machine. Expected text is spelled
 * out, built beside the records or taken from a second write.
 */
#include "qrl2/csv/csv_writer.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/temp_dir.h"
#include "qrl2/qrl2.h"
#include "util/testing/memory_output.h"
#include "util/text_file.h"

namespace qrl2 {
namespace {

namespace fs = std::filesystem;

class TSaveToCSV : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return (Temp_.Path() / name).string(); }

  // Saves `table` and returns the file's bytes.
  std::string Save(TQrl2& table, const TCsvFormat& format = {}) {
    std::string path = PathOf("out.csv");
    EXPECT_TRUE(table.SaveToCSV(path, format));
    EXPECT_EQ(table.ErrorCode(), kNoError);
    // Binary mode keeps each CR LF as two bytes on Windows too, which the expected texts and sizes
    // count on.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // gtest builds the fixture anew for each test, so one test never sees another's out.csv.
  platform::testing::TScopedTempDir Temp_;
};

void Fill(TQrl2& table, const std::vector<std::string>& names,
          const std::vector<std::vector<std::string>>& records) {
  for (const std::string& name : names) table.AddField(name);
  for (const auto& record : records) {
    table.AddRecord();
    for (size_t i = 0; i < record.size(); ++i)
      table.SetValue(static_cast<int32_t>(i + 1), record[i]);
  }
}

void FillMovies(TQrl2& table) {
  Fill(table, {"Title", "Year", "Notes"},
       {{"Alpha", "1999", "one, two; three"},
        {"Beta", "", "first line\r\nsecond line"},
        {"Gamma\\Delta", "2004", ""}});
}

TEST_F(TSaveToCSV, WritesHeaderAndEscapedRecords) {
  TQrl2 table;
  FillMovies(table);
  std::string csv = Save(table);
  EXPECT_EQ(csv,
            "Title;Year;Notes\r\n"
            "Alpha;1999;one, two\\; three\r\n"
            "Beta;;first line\\nsecond line\r\n"
            "Gamma\\\\Delta;2004;\r\n");
  // The header takes 18 bytes and the records 29, 31 and 20, each with its CR LF.
  EXPECT_EQ(csv.size(), 98u);
}

TEST_F(TSaveToCSV, MarksTheChosenSeparatorInValues) {
  TQrl2 table;
  FillMovies(table);
  table.SetSeparator(",");
  EXPECT_EQ(Save(table),
            "Title,Year,Notes\r\n"
            "Alpha,1999,one\\, two\\; three\r\n"
            "Beta,,first line\\nsecond line\r\n"
            "Gamma\\\\Delta,2004,\r\n");
  // The save leaves the escaper as it was.
  EXPECT_EQ(table.Escaper().Separator, ";");
  // Called without an output separator, the escaper marks its own semicolon but not a comma; had
  // the save stored the comma in it, this would give a backslash before the comma.
  EXPECT_EQ(table.Escaper().EscapeValue("1,5"), "1,5");
}

TEST_F(TSaveToCSV, ShapesOfTables) {
  struct TCase {
    std::vector<std::string> Names;
    std::vector<std::vector<std::string>> Records;
    int EmptyRecords;
    std::string Csv;
  };
  // Without fields there is no header line, so the first table gives an empty file, yet each of
  // three empty records still ends its line. An empty value in a table of one field gives the same
  // bare CR LF.
  const std::vector<TCase> cases = {
      {{}, {}, 0, ""},
      {{"A", "B"}, {}, 0, "A;B\r\n"},
      {{}, {}, 3, "\r\n\r\n\r\n"},
      {{"Only"}, {{"x"}, {""}}, 0, "Only\r\nx\r\n\r\n"},
      // Names are escaped like values, so the header keeps its columns and its line.
      {{"a;b", "c\r\nd", "e\\f"}, {}, 0, "a\\;b;c\\nd;e\\\\f\r\n"},
  };
  for (const TCase& c : cases) {
    TQrl2 table;
    Fill(table, c.Names, c.Records);
    for (int i = 0; i < c.EmptyRecords; ++i) table.AddRecord();
    EXPECT_EQ(Save(table), c.Csv);
  }
}

TEST_F(TSaveToCSV, ReplacesAnExistingFile) {
  TQrl2 table;
  FillMovies(table);
  {
    // The old 500 bytes outnumber the 98 written, so any left over would show in the size.
    std::ofstream old(PathOf("out.csv"), std::ios::binary);
    old << std::string(500, 'x');
  }
  std::string first = Save(table);
  EXPECT_EQ(first.size(), 98u);
  EXPECT_EQ(Save(table), first);
  EXPECT_EQ(table.FieldNames().Count(), 3);
  EXPECT_EQ(table.Records().Count(), 3);
}

// The table written with the runs shared among this thread and `helpers` more.
std::string Written(const TQrl2& table, const TCsvFormat& format, unsigned helpers) {
  std::string bytes;
  util::TTextFile file(std::make_unique<util::testing::TMemoryOutput>(bytes, INT32_MAX));
  // A TCharsetError thrown here passes to the caller before Close is reached; the test of the
  // failing record relies on that.
  WriteCsvTable(table, file, format, table.Separator(), TWritePlan{helpers});
  file.Close();
  return bytes;
}

// Alone, with one helper and with three, whatever the machine's processors.
constexpr unsigned kHelpers[] = {0, 1, 3};

TEST(WriteCsvTable, KeepsTheOrderOfManyRecordsInBothDialectsOnAnyNumberOfThreads) {
  // Enough records, and bytes, for many runs written through more than one buffer.
  TQrl2 table;
  table.AddField("N");
  table.AddField("Text");
  std::string plain = "N;Text\r\n";
  // Both dialects use the table's own semicolon here: the comma for RFC 4180 is chosen in
  // MakeCsvOutput, which this path does not pass through.
  std::string quoted = "N;Text\r\n";
  for (size_t i = 0; i < 40011; ++i) {
    const std::string n = std::to_string(i);
    table.AddRecord();
    table.SetValue(1, n);
    table.SetValue(2, i % 3 == 0 ? "x;y\r\n" + n : std::string(i % 50, 'v'));
    // Record 3 holds a semicolon and a CR LF: here both are escaped and it stays on one line,
    // while the quoted form keeps them as they are between double quotes. Record 4 is four plain
    // letters, the same in both, and record 50 has an empty text.
    plain += n + ";" + (i % 3 == 0 ? "x\\;y\\n" + n : std::string(i % 50, 'v')) + "\r\n";
    quoted += n + ";" + (i % 3 == 0 ? "\"x;y\r\n" + n + "\"" : std::string(i % 50, 'v')) + "\r\n";
  }
  TCsvFormat rfc4180;
  rfc4180.Rfc4180 = true;
  for (unsigned helpers : kHelpers) {
    EXPECT_TRUE(Written(table, {}, helpers) == plain) << helpers;
    EXPECT_TRUE(Written(table, rfc4180, helpers) == quoted) << helpers;
  }
}

TEST(WriteCsvTable, ACharacterSetKeepsManyRecordsInOrderAndNamesTheFailingOne) {
  TQrl2 table;
  table.AddField("N");
  table.AddField("Notes");
  for (int i = 1; i <= 9000; ++i) {
    table.AddRecord();
    table.SetValue(1, std::to_string(i));
    table.SetValue(2, "note;" + std::to_string(i));
  }
  std::unique_ptr<platform::TCharset> cp1252 = platform::TCharset::Open("CP1252");
  ASSERT_NE(cp1252, nullptr);
  TCsvFormat converted;
  // The format holds a bare pointer, so the character set must outlive every write that uses it.
  converted.Charset = cp1252.get();
  std::unique_ptr<platform::TCharset> greek = platform::TCharset::Open("CP1253");
  ASSERT_NE(greek, nullptr);
  TCsvFormat greekFormat;
  greekFormat.Charset = greek.get();
  for (unsigned helpers : kHelpers) {
    // ASCII reads the same in UTF-8.
    EXPECT_TRUE(Written(table, converted, helpers) == Written(table, {}, helpers)) << helpers;
  }
  // No character in the Greek page. Many such values, so that every thread
  // names a failing one, the first of which is told.
  for (int r = 4999; r < 9000; r += 100) table.GetRecord(r)->Put(1, "a\xAA");
  // GetRecord and Put count from 0, the message counts records from 1: index 4999 is told as
  // record 5000, and value 1 is Notes. Index 5099 and others up to 8999 fail too, so a later
  // failure found first by another thread must not be the one reported.
  for (unsigned helpers : kHelpers) {
    try {
      Written(table, greekFormat, helpers);
      ADD_FAILURE() << "no failure for byte 0xAA";
    } catch (const platform::TCharsetError& failure) {
      EXPECT_EQ(std::string(failure.what()),
                "Record 5000, field Notes: byte 0xAA cannot be converted from CP1253")
          << helpers;
    }
  }
}

TEST_F(TSaveToCSV, AFailedSaveLeavesNoFile) {
  TQrl2 table;
  FillMovies(table);
  // Counted from 0, this is the Notes value of Beta, so a good record comes before the one that
  // fails.
  table.GetRecord(1)->Put(2, "\xAA");
  std::unique_ptr<platform::TCharset> greek = platform::TCharset::Open("CP1253");
  ASSERT_NE(greek, nullptr);
  TCsvFormat converted;
  converted.Charset = greek.get();
  EXPECT_THROW(table.SaveToCSV(PathOf("bad.csv"), converted), platform::TCharsetError);
  EXPECT_FALSE(fs::exists(PathOf("bad.csv")));
}

// Through a code page, each dialect writes what it writes of the values
// converted beforehand: short and long values, ASCII or not, with a mark or
// without, at the lengths where the look at a value changes.
TEST_F(TSaveToCSV, ACodePageWritesWhatTheConvertedValuesGive) {
  std::unique_ptr<platform::TCharset> cp1252 = platform::TCharset::Open("CP1252");
  ASSERT_NE(cp1252, nullptr);
  TQrl2 raw;
  TQrl2 converted;
  for (TQrl2* table : {&raw, &converted}) {
    table->AddField("A");
    table->AddField("B");
  }
  for (size_t length : std::vector<size_t>{0, 1, 3, 4, 7, 8, 15, 16, 17, 40}) {
    for (const char* special : {"", "\xE9", "\x80", ";", "\"", "\r\n", "\\"}) {
      // The special text goes at the start, in the middle and at the end: length 3 with a
      // semicolon gives ;vvv, v;vv and vvv;. At length 0 the three places are the same.
      for (size_t at : std::vector<size_t>{0, length / 2, length}) {
        std::string value(length, 'v');
        value.insert(at, special);
        std::string utf8;
        size_t bad = 0;
        ASSERT_TRUE(cp1252->ToUtf8(value, utf8, bad));
        raw.AddRecord();
        raw.SetValue(1, value);
        raw.SetValue(2, "");
        converted.AddRecord();
        converted.SetValue(1, utf8);
        converted.SetValue(2, "");
      }
    }
  }
  for (bool rfc4180 : {false, true}) {
    TCsvFormat through;
    through.Charset = cp1252.get();
    through.Rfc4180 = rfc4180;
    TCsvFormat as;
    as.Rfc4180 = rfc4180;
    // Each Save reads its file back before it returns, so both can write out.csv, whichever the
    // compiler calls first.
    EXPECT_TRUE(Save(raw, through) == Save(converted, as)) << rfc4180;
  }
}

TEST_F(TSaveToCSV, RefusesAFolderThatDoesNotExist) {
  TQrl2 table;
  FillMovies(table);
  // Nothing creates the folder, so the save fails on opening and reports it by false and an error
  // code, where a byte that cannot be converted throws.
  std::string path = PathOf("missing/out.csv");
  EXPECT_FALSE(table.SaveToCSV(path));
  EXPECT_EQ(table.ErrorCode(), kCannotOpen);
  EXPECT_EQ(table.ErrorText(), "1-Unable to open the file for writing");
  EXPECT_FALSE(fs::exists(path));
}

}  // namespace
}  // namespace qrl2
