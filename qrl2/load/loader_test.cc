/*
 * Builds database files as byte strings, loads them into fresh tables and compares the outcome
 * with what the bytes should give: names, types, values, the current record, and the error code
 * and text. Most tests pass their bytes through Load and read the result back with Values or
 * ExpectMovies; damaged input goes through checks that the result and the error state agree. The
 * last test replaces the plain memory source with TChangingFile, whose told size and actual bytes
 * differ, and compares whole tables as text through Content. Tables and files are local to each
 * test, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/testing/temp_dir.h"
#include "qrl2/qrl2.h"
#include "qrl2/testing/file_builder.h"
#include "qrl2/testing/fixtures.h"
#include "util/memory_source.h"

namespace qrl2 {
namespace {

using testing::BuildFile;
using testing::DamagedFiles;
using testing::Movies;
using testing::TDamagedFile;
using testing::TFileBuilder;
using testing::TLayout;
using testing::TTable;

// The source lives only for this call, while callers read the table afterwards. That works because
// a load reads the records into bytes held by the table, not into references to the source.
bool Load(TQrl2& table, const std::string& bytes) {
  util::TMemorySource source(bytes);
  return table.LoadFromSource(source);
}

std::vector<std::string> Values(const TKStringList& list) {
  std::vector<std::string> values;
  for (int32_t i = 0; i < list.Count(); ++i) values.push_back(list.Get(i));
  return values;
}

// Needs a table without an error, so a test that has just seen a refusal must call ClearError
// first. The ASSERT on the count returns from this helper before GetRecord is asked for rows that
// are not there. The current record is 1 because a load ends on the last of the two records.
void ExpectMovies(TQrl2& table) {
  EXPECT_EQ(table.TableName(), "Movies");
  EXPECT_EQ(Values(table.FieldNames()), (std::vector<std::string>{"Title", "Year", "Notes"}));
  EXPECT_EQ(Values(table.FieldTypes()), (std::vector<std::string>{"STRING", "FLOAT", "STRING"}));
  ASSERT_EQ(table.Records().Count(), 2);
  EXPECT_EQ(Values(*table.GetRecord(0)), (std::vector<std::string>{"Alpha", "1999", "one\r\ntwo"}));
  EXPECT_EQ(Values(*table.GetRecord(1)), (std::vector<std::string>{"Beta", "", "x;y"}));
  EXPECT_EQ(table.CurrentRecord(), 1);
  EXPECT_EQ(table.ErrorCode(), kNoError);
  EXPECT_EQ(table.ErrorText(), "");
}

// Holds nothing of its own; it only carries the layout, so that each TEST_P below runs once for
// each layout in the list.
class TLoadLayout : public ::testing::TestWithParam<TLayout> {};

TEST_P(TLoadLayout, ReadsTheFirstTable) {
  TQrl2 table;
  ASSERT_TRUE(Load(table, BuildFile(Movies(), GetParam())));
  ExpectMovies(table);
}

// A load without rescue makes only as many records as the head counts. Bytes after them can at
// most change what the recovery report tells, so the table must match exactly, with no error.
TEST_P(TLoadLayout, IgnoresWhatFollowsTheFirstTable) {
  TQrl2 table;
  std::string bytes = BuildFile(Movies(), GetParam()) + BuildFile({"Other", {{"X", 0}}, {{"y"}}});
  ASSERT_TRUE(Load(table, bytes + "trailing garbage"));
  ExpectMovies(table);
}

// Flag 1 is little-endian; every other flag big-endian, with string lengths
// high byte first or, from some writers, low byte first; the bytes that hold
// nothing the table keeps are zeros or not.
INSTANTIATE_TEST_SUITE_P(Layouts, TLoadLayout,
                         ::testing::Values(TLayout{1, 1, 0, false}, TLayout{0, 1, 0, false},
                                           TLayout{2, 1, 0, false}, TLayout{255, 1, 0, false},
                                           TLayout{0, 1, 0, true}, TLayout{1, 65535, 0, false},
                                           TLayout{0, 256, 0, false}, TLayout{1, 1, 0, false, true},
                                           TLayout{0, 1, 0, false, true}));

TEST(Load, NumberOfTablesFollowsTheFlag) {
  // Bytes 01 00 are one table when little-endian, 256 when big-endian: both accepted.
  for (uint8_t flag : {uint8_t{1}, uint8_t{0}, uint8_t{2}}) {
    TQrl2 table;
    std::string bytes = BuildFile(Movies(), TLayout{flag, 1, 0, false});
    // The loader reads the signature, then three single bytes, the third being the byte order
    // flag, and then this word, the number of tables. Only a number below 1 is refused, so both
    // readings pass.
    bytes[6] = 1;
    bytes[7] = 0;
    EXPECT_TRUE(Load(table, bytes)) << int{flag};
  }
}

TEST(Load, RefusesBadFilesAndKeepsTheEarlierTable) {
  for (const TDamagedFile& refusal : DamagedFiles()) {
    // A new table for each case, loaded with good content first: a refused load may have filled
    // its target partly, and none of that may show in the table the caller keeps.
    TQrl2 table;
    ASSERT_TRUE(Load(table, BuildFile(Movies())));
    EXPECT_FALSE(Load(table, refusal.Bytes)) << refusal.What;
    EXPECT_EQ(table.ErrorCode(), kInvalidDatabase) << refusal.What;
    EXPECT_EQ(table.ErrorText(), refusal.ErrorText) << refusal.What;
    // The refusal left its code and text in the table, and ExpectMovies wants neither.
    table.ClearError();
    ExpectMovies(table);
  }
}

// The code and text are the same whatever the reason; the cause tells the reason.
TEST(Load, AFileThatCannotBeOpenedSaysWhy) {
  platform::testing::TScopedTempDir dir;
  // The second case gives the folder itself as the file name. Both cases must end in the same code
  // and text, so only Cause can tell them apart.
  const struct {
    std::string Name;
    TErrorCause Cause;
  } cases[] = {
      {(dir.Path() / "no" / "such" / "file.cvt").string(), TErrorCause::InputMissing},
      {dir.Path().string(), TErrorCause::InputIsFolder},
  };
  for (const auto& c : cases) {
    TQrl2 table;
    EXPECT_FALSE(table.LoadFromFile(c.Name));
    EXPECT_EQ(table.ErrorCode(), kCannotOpen) << c.Name;
    EXPECT_EQ(table.ErrorText(), "4-Unable to open file for reading") << c.Name;
    EXPECT_EQ(table.Cause(), c.Cause) << c.Name;
  }
}

TEST(Load, ALaterLoadReplacesTheTableAndClearsTheError) {
  TQrl2 table;
  ASSERT_TRUE(Load(table, BuildFile({"First", {{"Only", 0}}, {{"a"}, {"b"}, {"c"}}})));
  // Refused at the signature. With this between two good loads, the last one must both drop the
  // three records of the first table and clear the error.
  EXPECT_FALSE(Load(table, "QRX"));
  ASSERT_TRUE(Load(table, BuildFile(Movies())));
  ExpectMovies(table);
}

TEST(Load, TypeCodesOtherThanOneAreStrings) {
  TQrl2 table;
  ASSERT_TRUE(Load(table, BuildFile({"T", {{"a", 0}, {"b", 1}, {"c", 2}, {"d", 255}}, {}})));
  // The loader compares the type byte with 1 and nothing else, so 2 and 255 become STRING just as
  // 0 does.
  EXPECT_EQ(Values(table.FieldTypes()),
            (std::vector<std::string>{"STRING", "FLOAT", "STRING", "STRING"}));
  EXPECT_TRUE(table.IsEmpty());
  EXPECT_EQ(table.CurrentRecord(), -1);
}

TEST(Load, NoFieldsGivesRecordsWithoutValues) {
  // The loader takes a negative field count as 0. A record without values is its prefix alone, so
  // each of the three Long(7) is one whole record and the last has index 2.
  for (int32_t fields : {0, -1}) {
    TQrl2 table;
    std::string bytes =
        TFileBuilder().Head().String("T").Long(fields).Long(3).Long(7).Long(7).Long(7).Bytes();
    ASSERT_TRUE(Load(table, bytes)) << fields;
    ASSERT_EQ(table.Records().Count(), 3);
    EXPECT_EQ(table.GetRecord(2)->Count(), 0);
    EXPECT_EQ(table.CurrentRecord(), 2);
  }
}

TEST(Load, NoRecordsForACountOfZeroOrLess) {
  for (int32_t records : {0, -1}) {
    TQrl2 table;
    std::string bytes =
        TFileBuilder().Head().String("T").Long(1).Long(records).Byte(1).String("A").Bytes();
    ASSERT_TRUE(Load(table, bytes)) << records;
    // The fields are read whatever the record count says, so the column is there although no
    // record is and the current record stays -1.
    EXPECT_EQ(table.FieldNames().Count(), 1);
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_EQ(table.CurrentRecord(), -1);
  }
}

TEST(Load, TextEndsAtItsFirstZeroByteButAllBytesAreConsumed) {
  TQrl2 table;
  // The first value has a length of 5 but ends, as text, after "AB". The second value's length
  // must be read after the "D"; reading on from the zero byte would take "CD" for part of that
  // length.
  std::string bytes = TFileBuilder()
                          .Head()
                          .String("T")
                          .Long(2)
                          .Long(1)
                          .Byte(0)
                          .String("A")
                          .Byte(0)
                          .String("B")
                          .Prefix()
                          .StringWithLength(5, std::string("AB\0CD", 5))
                          .String("")
                          .Bytes();
  ASSERT_TRUE(Load(table, bytes));
  EXPECT_EQ(Values(*table.GetRecord(0)), (std::vector<std::string>{"AB", ""}));
}

TEST(Load, FindsTheFirstZeroByteAtEveryPlaceOfShortAndLongTexts) {
  // Each record holds one text: bytes 0x01, 0xFF and 0x80 around a zero at `zero`,
  // a later zero too; no zero when `zero` is the length.
  std::vector<std::string> texts;
  std::vector<std::string> expected;
  std::vector<size_t> lengths;
  // Each length gives length + 1 texts, one for each place of the zero and one without: 1274 for
  // lengths 1 to 49 and 296 for the four longer ones, 1570 records in all.
  for (size_t length = 1; length <= 49; ++length) lengths.push_back(length);
  for (size_t length : {size_t{63}, size_t{64}, size_t{65}, size_t{100}}) lengths.push_back(length);
  for (size_t length : lengths) {
    for (size_t zero = 0; zero <= length; ++zero) {
      std::string text;
      // The literal below is in two parts because "a" is a hex digit: written together, \x80a
      // would be read as a single escape.
      for (size_t i = 0; i < length; ++i)
        text +=
            "\x01\xFF\x80"
            "a"[i % 4];
      if (zero < length) text[zero] = '\0';
      // The later zero must not matter. With length 4 and zero 1 the text is 01 00 80 00, and the
      // expected value is the single byte 01.
      if (zero + 2 < length) text[zero + 2] = '\0';
      texts.push_back(text);
      expected.push_back(text.substr(0, zero));
    }
  }
  TFileBuilder file;
  file.Head().String("T").Long(1).Long(static_cast<int32_t>(texts.size())).Byte(0).String("A");
  for (const std::string& text : texts) file.Prefix().String(text);
  TQrl2 table;
  ASSERT_TRUE(Load(table, file.Bytes()));
  ASSERT_EQ(table.Records().Count(), static_cast<int32_t>(texts.size()));
  for (size_t r = 0; r < texts.size(); ++r) {
    EXPECT_EQ(table.GetRecord(static_cast<int32_t>(r))->Get(0), expected[r]) << r;
  }
}

// A refused field between kept ones and one at the end.
TEST(Load, RefusedFieldNamesKeepLaterValuesInTheirColumns) {
  TQrl2 table;
  // Of the five names the blank one, the second "A" and the second "B" are refused, yet each
  // record still holds five values. The kept ones are the first and the fourth, so "b1" must land
  // in column 1. B's type is FLOAT, from its first field, not from the refused one.
  TTable file{"T",
              {{"A", 0}, {"  ", 1}, {"A", 1}, {"B", 1}, {"B", 0}},
              {{"a1", "blank1", "dup1", "b1", "dupB1"}, {"a2", "blank2", "dup2", "b2", "dupB2"}}};
  ASSERT_TRUE(Load(table, BuildFile(file)));
  EXPECT_EQ(Values(table.FieldNames()), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(Values(table.FieldTypes()), (std::vector<std::string>{"STRING", "FLOAT"}));
  EXPECT_EQ(Values(*table.GetRecord(0)), (std::vector<std::string>{"a1", "b1"}));
  EXPECT_EQ(Values(*table.GetRecord(1)), (std::vector<std::string>{"a2", "b2"}));
}

// Loads `bytes` and, when that succeeds, checks the table's shape. Either
// way the result and the error state agree.
void ExpectLoadedOrRefused(const std::string& bytes, const std::string& what) {
  TQrl2 table;
  const bool loaded = Load(table, bytes);
  // A failed ASSERT leaves only this helper; the caller's loops go on with the next change.
  ASSERT_EQ(loaded, table.ErrorCode() == kNoError) << what;
  ASSERT_EQ(loaded, table.ErrorText().empty()) << what;
  if (!loaded) {
    ASSERT_EQ(table.ErrorCode(), kInvalidDatabase) << what;
    return;
  }
  ASSERT_EQ(table.FieldTypes().Count(), table.FieldNames().Count()) << what;
  for (int32_t r = 0; r < table.Records().Count(); ++r) {
    ASSERT_EQ(table.GetRecord(r)->Count(), table.FieldNames().Count()) << what;
  }
}

TEST(Load, EveryTruncationIsRefused) {
  for (uint8_t flag : {uint8_t{1}, uint8_t{0}}) {
    const std::string file = BuildFile(Movies(), TLayout{flag});
    // Stops one short of the full size, since the whole file loads. It starts with an empty input,
    // and every cut takes at least the last byte of the last record.
    for (size_t cut = 0; cut < file.size(); ++cut) {
      TQrl2 table;
      ASSERT_FALSE(Load(table, file.substr(0, cut))) << "flag " << int{flag} << ", cut " << cut;
      ASSERT_EQ(table.ErrorCode(), kInvalidDatabase);
    }
  }
}

TEST(Load, ChangedBytesAreLoadedOrRefused) {
  for (uint8_t flag : {uint8_t{1}, uint8_t{0}}) {
    const std::string file = BuildFile(Movies(), TLayout{flag});
    for (size_t at = 0; at < file.size(); ++at) {
      // A change may equal the byte already there, or fall inside a text, and then the file still
      // loads; in a length it may be refused. So no fixed result is expected here.
      for (char changed : {'\0', '\xFF', static_cast<char>(file[at] ^ 0x80)}) {
        std::string damaged = file;
        damaged[at] = changed;
        ExpectLoadedOrRefused(damaged, "flag " + std::to_string(flag) + ", byte " +
                                           std::to_string(at) + " = " + std::to_string(changed));
      }
    }
  }
}

// A file that another program cuts or extends while it is read: the size
// told at the start is `told`, the reads give `bytes`.
class TChangingFile : public platform::TByteSource {
 public:
  TChangingFile(std::string_view bytes, size_t told) : Bytes_(bytes), Told_(told) {}
  // Not limited by the told size: for an extended file, reads go on past it.
  size_t Read(char* dst, size_t size) override { return Bytes_.Read(dst, size); }
  int64_t Remaining() const override {
    // Once more has been given than was told, the answer stays 0. With 10 told and 16 given, the
    // unsigned difference would otherwise wrap round to a huge size.
    return static_cast<int64_t>(Told_ > Given() ? Told_ - Given() : 0);
  }

 private:
  size_t Given() const { return Start_ - static_cast<size_t>(Bytes_.Remaining()); }

  util::TMemorySource Bytes_;
  // Must stay declared after Bytes_: members are initialised in the order of declaration, and this
  // one asks Bytes_ for its size before anything has been read.
  const size_t Start_ = static_cast<size_t>(Bytes_.Remaining());
  const size_t Told_;
};

// Everything a load leaves in a table, as text.
std::string Content(const TQrl2& table) {
  std::string out = table.TableName() + "\n";
  for (int32_t f = 0; f < table.FieldNames().Count(); ++f) out += table.FieldNames().Get(f) + "|";
  for (int32_t r = 0; r < table.Records().Count(); ++r) {
    // Each record starts with a newline, so the text of a table's first records is a prefix of the
    // whole table's text; the check of extended files relies on that.
    out += "\n";
    for (const std::string& value : Values(*table.Records().Get(r))) out += value + "|";
  }
  return out;
}

// The records are read into memory once, so a file cut or extended while it
// is read gives a clear refusal, or the table of the bytes as read: a plain
// load refuses a file cut inside its records, a rescue rescues what was read.
TEST(Load, AFileCutOrExtendedWhileReadGivesTheBytesAsReadOrARefusal) {
  TTable many{"Many", {{"Title", 0}, {"Notes", 0}}, {}};
  for (int i = 0; i < 40; ++i) {
    many.Records.push_back({"T" + std::to_string(i), std::string(static_cast<size_t>(i), 'n')});
  }
  for (const std::string& file : {BuildFile(Movies()), BuildFile(many)}) {
    TQrl2 wholeTable;
    ASSERT_TRUE(Load(wholeTable, file));
    const std::string whole = Content(wholeTable);
    for (bool rescue : {false, true}) {
      for (size_t at = 0; at <= file.size(); ++at) {
        const std::string what = std::string(rescue ? "rescue" : "load") + ", at " +
                                 std::to_string(at) + " of " + std::to_string(file.size());
        // Cut: the size was told whole, the reads end at `at`.
        TQrl2 cut, asRead;
        TChangingFile cutFile(std::string_view(file).substr(0, at), file.size());
        // The told size promises bytes that never come, so the cut shows only when a read runs
        // short. The outcome must equal that of a source that told its true size from the start.
        const bool loaded = cut.LoadFromSource(cutFile, rescue);
        util::TMemorySource readBytes(std::string_view(file).substr(0, at));
        ASSERT_EQ(loaded, asRead.LoadFromSource(readBytes, rescue)) << what;
        if (loaded) {
          ASSERT_EQ(Content(cut), Content(asRead)) << what;
        } else {
          ASSERT_EQ(cut.ErrorCode(), kInvalidDatabase) << what;
        }
        // Extended: the size told was `at`, the reads give the whole file.
        // What loads is the whole table, or its first records.
        TQrl2 grown;
        TChangingFile grownFile(file, at);
        if (grown.LoadFromSource(grownFile, rescue)) {
          const std::string content = Content(grown);
          // Compares as many characters of the whole table as the loaded content has. Content
          // longer than the whole table differs too, so extra records fail the check.
          ASSERT_EQ(whole.compare(0, content.size(), content), 0) << what;
        } else {
          ASSERT_EQ(grown.ErrorCode(), kInvalidDatabase) << what;
        }
      }
    }
  }
}

}  // namespace
}  // namespace qrl2
