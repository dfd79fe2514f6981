#include "qrl2/load/batch_loader.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "qrl2/qrl2.h"
#include "qrl2/testing/file_builder.h"
#include "qrl2/testing/fixtures.h"
#include "util/memory_source.h"
#include "util/worker_thread.h"

namespace qrl2 {

// Names a plan in a parameterised test's name.
void PrintTo(const TLoadPlan& plan, std::ostream* os) {
  *os << "pieces of " << plan.PieceBytes << " bytes";
}

namespace {

using testing::BuildFile;
using testing::DamagedFiles;
using testing::Movies;
using testing::TDamagedFile;
using testing::TLayout;
using testing::TTable;

// Everything a load leaves in a table, as text.
std::string Loaded(const std::string& bytes, const TLoadPlan& plan) {
  TQrl2 table;
  util::TMemorySource source(bytes);
  const bool loaded = table.LoadFromSource(source, plan);
  std::string out = (loaded ? "loaded " : "refused ") + std::to_string(table.ErrorCode()) + " " +
                    table.ErrorText() + "\n" + table.TableName() + "\n";
  for (int32_t f = 0; f < table.FieldNames().Count(); ++f) {
    out += table.FieldNames().Get(f) + ":" + table.FieldTypes().Get(f) + "|";
  }
  for (int32_t r = 0; r < table.Records().Count(); ++r) {
    const TKStringList& record = *table.GetRecord(r);
    out += "\n" + std::to_string(record.Count()) + ":";
    for (int32_t f = 0; f < record.Count(); ++f) out += record.Get(f) + "|";
  }
  return out + "\ncurrent " + std::to_string(table.CurrentRecord());
}

// Pieces of a byte (every record a piece of its own that must grow), of a
// few records, and of many, each against the whole file in one piece.
class TBatchPlan : public ::testing::TestWithParam<TLoadPlan> {
 protected:
  void ExpectAsInOneBatch(const std::string& bytes, const std::string& what) {
    ASSERT_EQ(Loaded(bytes, GetParam()), Loaded(bytes, TLoadPlan{})) << what;
  }
};

INSTANTIATE_TEST_SUITE_P(Plans, TBatchPlan,
                         ::testing::Values(TLoadPlan{1}, TLoadPlan{40}, TLoadPlan{64},
                                           TLoadPlan{1 << 20}));

TTable ManyRecords() {
  TTable table{"Many", {{"Title", 0}, {"Year", 1}, {"Notes", 0}}, {}};
  for (int i = 0; i < 300; ++i) {
    std::string notes(static_cast<size_t>(i % 37), static_cast<char>('a' + i % 26));
    if (i % 50 == 0) notes = std::string(5000, 'm');  // Longer than most batches.
    if (i % 7 == 0) notes += std::string("\0after", 6);
    table.Records.push_back(
        {"T" + std::to_string(i), i % 3 == 0 ? "" : "19" + std::to_string(i), notes});
  }
  return table;
}

TEST_P(TBatchPlan, LoadsWhatOneBatchGives) {
  for (const TLayout& layout :
       {TLayout{1, 1, 0, false}, TLayout{0, 1, 0, false}, TLayout{0, 1, 0, true}}) {
    ExpectAsInOneBatch(BuildFile(Movies(), layout), "movies " + std::to_string(layout.Flag));
    ExpectAsInOneBatch(BuildFile(ManyRecords(), layout), "many " + std::to_string(layout.Flag));
  }
  ExpectAsInOneBatch(
      BuildFile({"Refused", {{"A", 0}, {"  ", 1}, {"A", 1}, {"B", 1}}, {{"a", "x", "y", "b"}}}),
      "refused fields");
  // A refused field in every record of many batches, both byte orders: the
  // fill then takes the kept values out of each record's.
  TTable refusedInMany = ManyRecords();
  refusedInMany.Fields.insert(refusedInMany.Fields.begin() + 1, {"Title", 1});
  for (auto& record : refusedInMany.Records) record.insert(record.begin() + 1, "dropped");
  for (const TLayout& layout : {TLayout{1, 1, 0, false}, TLayout{0, 1, 0, false}}) {
    ExpectAsInOneBatch(BuildFile(refusedInMany, layout),
                       "many, one field refused " + std::to_string(layout.Flag));
  }
  ExpectAsInOneBatch(BuildFile({"OnlyRefused", {{"", 0}}, {{"x"}, {"y"}}}), "none kept");
  ExpectAsInOneBatch(BuildFile({"NoFields", {}, {{}, {}, {}}}), "no fields");
  ExpectAsInOneBatch(BuildFile({"Empty", {{"A", 0}}, {}}), "no records");
  ExpectAsInOneBatch(BuildFile(ManyRecords()) + "trailing bytes", "trailing bytes");
}

TEST_P(TBatchPlan, RefusesWhatOneBatchRefuses) {
  for (const TDamagedFile& damaged : DamagedFiles()) {
    ExpectAsInOneBatch(damaged.Bytes, damaged.What);
  }
  for (uint8_t flag : {uint8_t{1}, uint8_t{0}}) {
    const std::string file = BuildFile(Movies(), TLayout{flag});
    for (size_t at = 0; at < file.size(); ++at) {
      const std::string where = "flag " + std::to_string(flag) + ", byte " + std::to_string(at);
      ExpectAsInOneBatch(file.substr(0, at), "cut at " + where);
      for (char changed : {'\0', '\xFF', '\x80', static_cast<char>(file[at] ^ 0x80)}) {
        std::string bytes = file;
        bytes[at] = changed;
        ExpectAsInOneBatch(bytes, where + " = " + std::to_string(changed));
      }
    }
  }
  // Cut short inside records, long values among them, of a file of many batches.
  const std::string many = BuildFile(ManyRecords());
  for (size_t at = 0; at < many.size(); at += 97) {
    ExpectAsInOneBatch(many.substr(0, at), "many cut at " + std::to_string(at));
  }
}

// The records' values stay in the bytes read, which stay with the table's
// content until it is replaced; a record changed takes copies of its own.
TEST(BatchLoad, TheTableCanBeChangedAndReplacedAfterwards) {
  TQrl2 table;
  const std::string many = BuildFile(ManyRecords());
  util::TMemorySource source(many);
  ASSERT_TRUE(table.LoadFromSource(source, TLoadPlan{64}));
  ASSERT_TRUE(table.AddField("Added"));
  ASSERT_TRUE(table.SetValue(4, "last"));
  table.AddRecord();
  ASSERT_TRUE(table.SetValue(1, "new"));
  EXPECT_EQ(table.GetRecord(299)->Get(0), "T299");
  EXPECT_EQ(table.GetRecord(299)->Get(3), "last");
  EXPECT_EQ(table.GetRecord(300)->Get(0), "new");
  EXPECT_EQ(table.GetRecord(0)->Get(3), "");
  const std::string movies = BuildFile(Movies());
  util::TMemorySource again(movies);
  ASSERT_TRUE(table.LoadFromSource(again, TLoadPlan{64}));
  EXPECT_EQ(table.Records().Count(), 2);
  EXPECT_EQ(table.GetRecord(1)->Get(0), "Beta");
}

// A large input is read on a helper while it is walked: it gives what small
// pieces, read and walked on one thread, give, whole, cut short, or with a
// length that cannot be deep inside.
TEST(BatchLoad, AnInputReadWhileWalkedGivesWhatOneThreadGives) {
  util::WantEveryHelper();
  TTable large{"Large", {{"Title", 0}, {"Notes", 0}}, {}};
  for (int i = 0; i < 150000; ++i) {
    large.Records.push_back(
        {"T" + std::to_string(i), std::string(static_cast<size_t>(i % 97), 'n')});
  }
  const std::string file = BuildFile(large);
  ASSERT_GT(file.size(), size_t{8} << 20);
  std::string badLength = file;
  badLength[file.size() - 1000] = '\xFF';
  badLength[file.size() - 999] = '\xFF';
  badLength[file.size() - 998] = '\xFF';
  badLength[file.size() - 997] = '\xFF';
  for (const std::string& bytes :
       {file, file.substr(0, file.size() / 2), file.substr(0, file.size() - 3), badLength}) {
    ASSERT_EQ(Loaded(bytes, TLoadPlan{}), Loaded(bytes, TLoadPlan{4096})) << bytes.size();
  }
}

}  // namespace
}  // namespace qrl2
