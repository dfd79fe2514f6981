#include "qrl2/load/recovery.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "qrl2/load/batch_loader.h"
#include "qrl2/qrl2.h"
#include "qrl2/testing/fixtures.h"
#include "qrl2/testing/rescue_promise.h"
#include "qrl2/testing/rescue_reference.h"
#include "util/memory_source.h"

namespace qrl2 {
namespace {

using testing::RescueCases;
using testing::TRescueCase;
using TRecords = std::vector<std::vector<std::string>>;

TRecords Rescued(const std::string& bytes, const TLoadPlan& plan, TQrl2& table) {
  util::TMemorySource source(bytes);
  EXPECT_TRUE(table.LoadFromSource(source, plan, true));
  TRecords records;
  for (int32_t r = 0; r < table.Records().Count(); ++r) {
    std::vector<std::string> values;
    for (int32_t f = 0; f < table.FieldNames().Count(); ++f) {
      values.push_back(table.GetRecord(r)->Get(f));
    }
    records.push_back(values);
  }
  return records;
}

void ExpectTheRescueKeepsItsPromise(const std::string& what, const TRecords& original,
                                    int32_t count, const TQrl2& table) {
  EXPECT_EQ(testing::BrokenPromise(original, count, table), "") << what;
}

// The records' bytes of a case, rescued and weighed by the reference with a
// stretch of `stretchCost`; the reference's answer none where it could not
// weigh them all.
struct TBothRescues {
  TRecovered Rescue;
  std::optional<TRecovered> Reference;
};
TBothRescues BothRescues(const TRescueCase& c, int64_t stretchCost) {
  const std::string_view records = std::string_view(c.Bytes).substr(c.RecordsAt);
  const auto size = static_cast<int64_t>(c.Bytes.size());
  return {RecoverRecords(records, c.Count, c.Fields, c.LowFirst, size, c.MoreTables, stretchCost),
          testing::ReferenceRescue(records, c.Count, c.Fields, c.LowFirst, size, c.MoreTables,
                                   stretchCost, 1000000)};
}

TEST(RecoverRecords, EveryKindOfDamageKeepsThePromise) {
  for (const TRescueCase& c : RescueCases()) {
    for (const TLoadPlan& plan : {TLoadPlan{}, TLoadPlan{64}}) {
      TQrl2 table;
      const TRecords rows = Rescued(c.Bytes, plan, table);
      if (c.Promised) ExpectTheRescueKeepsItsPromise(c.What, c.Records, c.Count, table);
      EXPECT_FALSE(table.Recovery().Damage.empty()) << c.What;
    }
  }
}

// The rescue gives what weighing every reading gives, at the rule's cost of
// a stretch and at a small one, which leaves several stretches in a file of
// a few kilobytes; so a rescue that keeps too little fails here.
TEST(RecoverRecords, GivesWhatWeighingEveryReadingGives) {
  size_t weighed = 0;
  for (const TRescueCase& c : RescueCases()) {
    if (c.Bytes.size() > 40000) continue;
    for (const int64_t stretchCost : {kStretchCost, int64_t{64}}) {
      const TBothRescues both = BothRescues(c, stretchCost);
      if (!both.Reference) continue;
      ++weighed;
      EXPECT_EQ(testing::Difference(both.Rescue, *both.Reference), "")
          << c.What << ", a stretch costing " << stretchCost;
    }
  }
  EXPECT_GT(weighed, RescueCases().size());
}

// Damage that a rescue once read wrong, as its bytes, and the rows the rule
// gives there.
TEST(RecoverRecords, KnownDamageGivesItsRows) {
  const struct {
    const char* What;
    std::string Bytes;
    TRecords Rows;
  } cases[] = {
      {"a length that cannot be, right after a resume",
       std::string("\x51\x52\x4C\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00"
                   "\x00\x00\x06\x00\x00\x00\x4D\x6F\x76\x69\x65\x73\x03\x00\x00\x00"
                   "\x02\x00\x00\x00\x00\x05\x00\x00\x00\x54\x69\x74\x6C\x65\x01\x04"
                   "\x00\x00\x00\x59\x65\x61\x72\x02\x05\x00\x00\x00\x4E\x6F\x74\x65"
                   "\x73\x00\x00\x00\x00\x05\x00\x00\x00\x41\x6C\x70\x68\x61\x04\x00"
                   "\x00\x00\x31\x39\x39\x39\x08\x00\x00\x00\x6F\x6E\x65\x0D\x0A\x74"
                   "\x77\x6F\x00\x00\x00\x00\x04\x00\x00\x52\x52\x52\x52\x52\x52\x52"
                   "\x52\x52\x52\x52\x52\x52\x52\x52\x52\x52\x52\x52\x52\x52\x52\x52"
                   "\x52\x00\x42\x65\x74\x61\x00\x00\x00\x00\x03\x00\x00\x00\x78",
                   143),
       {}},
  };
  for (const auto& c : cases) {
    TQrl2 table;
    EXPECT_EQ(Rescued(c.Bytes, TLoadPlan{}, table), c.Rows) << c.What;
    EXPECT_FALSE(table.Recovery().Damage.empty()) << c.What;
  }
}

// Where the bytes offer no other reading, only the records the damage
// touched are lost, and the record on either side, which no record vouches
// for on that side.
TEST(RecoverRecords, LosesOnlyWhatTheDamageTouched) {
  const testing::TRescueCatalog catalog = testing::RescueCatalog();
  const struct {
    const char* What;
    std::string Bytes;
    size_t Kept;
  } cases[] = {
      {"a negative length",
       [&] {
         std::string bytes = catalog.Bytes;
         bytes[catalog.RecordStarts[130] + 4] = '\xFF';
         bytes[catalog.RecordStarts[130] + 7] = '\xFF';
         return bytes;
       }(),
       237},
      {"a cut", catalog.Bytes.substr(0, catalog.RecordStarts[100] + 6), 99},
      {"a zeroed tail",
       [&] {
         std::string bytes = catalog.Bytes;
         std::fill(bytes.end() - 2048, bytes.end(), '\0');
         return bytes;
       }(),
       0},
  };
  for (const auto& c : cases) {
    TQrl2 table;
    const TRecords rows = Rescued(c.Bytes, TLoadPlan{}, table);
    if (c.Kept > 0) {
      EXPECT_EQ(rows.size(), c.Kept) << c.What;
    }
    ExpectTheRescueKeepsItsPromise(c.What, catalog.Table.Records, 240, table);
  }
}

// A record just after damage whose middle value holds records of the same
// layout is damage too: the rescue reads it as the reference does, and
// loses no more.
TEST(RecoverRecords, ARecordWhoseValueHoldsRecordsNextToDamageIsReadAsTheRuleSays) {
  testing::TRescueCatalog catalog = testing::RescueCatalog();
  testing::TFileBuilder records;
  for (int i = 0; i < 5; ++i) {
    records.Prefix();
    for (const char* value : {"Held", "2000", "A note"}) records.String(value);
  }
  catalog.Table.Records[131][1] = "export:" + records.Bytes();
  catalog = testing::CatalogOf(catalog.Table);
  std::string bytes = catalog.Bytes;
  bytes[catalog.RecordStarts[130] + 7] = '\xFF';  // A negative length.
  const std::string_view held = std::string_view(bytes).substr(catalog.RecordStarts[0]);
  const TRecovered rescued = RecoverRecords(held, 240, 3, true, 0x7FFFFFFF, false);
  const auto reference = testing::ReferenceRescue(held, 240, 3, true, 0x7FFFFFFF, false);
  ASSERT_TRUE(reference.has_value());
  EXPECT_EQ(testing::Difference(rescued, *reference), "");
  // The records before the damage and after the record that holds the
  // export are kept.
  EXPECT_GE(rescued.Records.size(), 237u);
}

// A whole catalog gives the same table as a load without a rescue, and no damage.
TEST(RecoverRecords, AWholeCatalogLoadsAsWithout) {
  const testing::TRescueCatalog catalog = testing::RescueCatalog();
  TQrl2 rescued;
  TQrl2 plain;
  const auto records = Rescued(catalog.Bytes, TLoadPlan{}, rescued);
  util::TMemorySource source(catalog.Bytes);
  ASSERT_TRUE(plain.LoadFromSource(source));
  EXPECT_EQ(records, catalog.Table.Records);
  EXPECT_TRUE(rescued.Recovery().Damage.empty());
  EXPECT_EQ(rescued.CurrentRecord(), plain.CurrentRecord());
}

// Where the damage lies, in the file's offsets, which kept records stand on
// either side of it, and how many records it held: a blank run's end
// vouches for the record after it, as a record would.
TEST(RecoverRecords, NamesTheStretchAndItsNeighbours) {
  const testing::TRescueCatalog catalog = testing::RescueCatalog();
  std::string bytes = catalog.Bytes;
  const size_t from = catalog.RecordStarts[50] + 6;
  for (size_t i = from; i < catalog.RecordStarts[53]; ++i) bytes[i] = '\xFF';
  TQrl2 table;
  const auto records = Rescued(bytes, TLoadPlan{}, table);
  ASSERT_EQ(table.Recovery().Damage.size(), 1u);
  const TDamagedStretch& stretch = table.Recovery().Damage[0];
  EXPECT_EQ(records[static_cast<size_t>(stretch.LastBefore)][0], "Film 48");
  EXPECT_EQ(records[static_cast<size_t>(stretch.FirstAfter)][0], "Film 53");
  EXPECT_EQ(stretch.From, static_cast<int64_t>(catalog.RecordStarts[49]));
  EXPECT_EQ(stretch.To, static_cast<int64_t>(catalog.RecordStarts[53]));
  EXPECT_EQ(stretch.Lost, 4);
  EXPECT_EQ(records.size(), 236u);
}

// Two stretches, each counted about by its size where the head's count
// cannot say which held how many; the records within them that a record
// vouches for on one side alone are set beside the output.
TEST(RecoverRecords, TwoStretchesAreEachCountedAboutAndTheirRecordsSetAside) {
  const testing::TRescueCatalog catalog = testing::RescueCatalog();
  std::string bytes = catalog.Bytes;
  for (const size_t record : {size_t{50}, size_t{150}}) {
    for (size_t i = catalog.RecordStarts[record] + 6; i < catalog.RecordStarts[record + 3]; ++i) {
      bytes[i] = '\xFF';
    }
  }
  TQrl2 table;
  Rescued(bytes, TLoadPlan{}, table);
  ASSERT_EQ(table.Recovery().Damage.size(), 2u);
  for (const TDamagedStretch& stretch : table.Recovery().Damage) {
    EXPECT_EQ(stretch.Lost, -1);
    // The record before the 0xFF, and the three it covered.
    EXPECT_GE(stretch.About, 3);
    EXPECT_LE(stretch.About, 5);
    EXPECT_EQ(stretch.SetAside, 1);
  }
  ASSERT_NE(table.SetAside(), nullptr);
  ASSERT_EQ(table.SetAside()->Records().Count(), 2);
  EXPECT_EQ(table.SetAside()->Records().Get(0)->Get(0), "Film 49");
  EXPECT_EQ(table.SetAside()->Records().Get(1)->Get(0), "Film 149");
}

// An erased sector inside a long note keeps every length whole, but the
// note's bytes are gone: the record is damage, not a row of 0xFF.
TEST(RecoverRecords, ABlankRunInsideALongValueIsDamage) {
  testing::TTable table{"Notes", {{"Title"}, {"Note"}}, {}};
  for (int r = 0; r < 20; ++r) {
    table.Records.push_back({"Film " + std::to_string(r), std::string(600, static_cast<char>('a' + r))});
  }
  std::string bytes = testing::BuildFile(table);
  const size_t at = bytes.find(std::string(600, 'k'));
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at + 100, 64, std::string(64, '\xFF'));
  TQrl2 rescued;
  const TRecords rows = Rescued(bytes, TLoadPlan{}, rescued);
  for (const auto& row : rows) EXPECT_EQ(row[1].find('\xFF'), std::string::npos) << row[0];
  EXPECT_LT(rows.size(), 20u);
  ASSERT_EQ(rescued.Recovery().Damage.size(), 1u);
  ExpectTheRescueKeepsItsPromise("a blank run inside a value", table.Records, 20, rescued);
}

// A dropped cluster is told where it was, once: the records it took are
// counted there, not at the file's intact end.
TEST(RecoverRecords, ADroppedClusterIsToldWhereItWas) {
  const testing::TRescueCatalog catalog = testing::RescueCatalog();
  std::string bytes = catalog.Bytes;
  bytes.erase(8192, 4096);
  TQrl2 table;
  const TRecords rows = Rescued(bytes, TLoadPlan{}, table);
  ASSERT_EQ(table.Recovery().Damage.size(), 1u);
  const TDamagedStretch& stretch = table.Recovery().Damage[0];
  EXPECT_LT(stretch.From, 8192);
  EXPECT_GT(stretch.To, 8192);
  EXPECT_LT(stretch.To, static_cast<int64_t>(bytes.size()));
  EXPECT_EQ(stretch.Lost, 240 - static_cast<int32_t>(rows.size()));
}

// Without a rescue the same files are refused, naming the records as the
// cause, or load as the format says (a zeroed tail, told apart).
TEST(RecoverRecords, WithoutItDamagedRecordsAreRefused) {
  for (const TRescueCase& c : RescueCases()) {
    TQrl2 table;
    util::TMemorySource source(c.Bytes);
    if (table.LoadFromSource(source)) continue;  // A change that still reads whole.
    EXPECT_TRUE(OnlyRecordsDamaged(table.Cause())) << c.What;
  }
}

// Records of zeros at the end of a file of zeros: a whole load keeps them, as
// the format says, and tells them; a rescue leaves them out.
TEST(RecoverRecords, AZeroedTailIsToldAndLeftOutByARescue) {
  testing::TTable table = testing::Movies();
  for (int i = 0; i < 100; ++i) table.Records.push_back({"", "", ""});
  testing::TLayout zeros;
  zeros.ZeroFiller = true;
  const std::string bytes = testing::BuildFile(table, zeros);
  TQrl2 whole;
  util::TMemorySource source(bytes);
  ASSERT_TRUE(whole.LoadFromSource(source));
  EXPECT_EQ(whole.Records().Count(), 102);
  EXPECT_EQ(whole.Recovery().ZeroTail, 100);
  EXPECT_TRUE(whole.Recovery().Damage.empty());
  TQrl2 rescued;
  const TRecords rows = Rescued(bytes, TLoadPlan{}, rescued);
  EXPECT_EQ(rows, testing::Movies().Records);
  ASSERT_EQ(rescued.Recovery().Damage.size(), 1u);
  EXPECT_EQ(rescued.Recovery().Damage[0].Lost, 100);
  // Fewer records of zeros than the shortest run of damage are records.
  testing::TTable few = testing::Movies();
  for (int i = 0; i < 3; ++i) few.Records.push_back({"", "", ""});
  TQrl2 kept;
  const std::string fewBytes = testing::BuildFile(few, zeros);
  util::TMemorySource fewSource(fewBytes);
  ASSERT_TRUE(kept.LoadFromSource(fewSource, TLoadPlan{}, true));
  EXPECT_EQ(kept.Records().Count(), 5);
  EXPECT_EQ(kept.Recovery().ZeroTail, 0);
}

}  // namespace
}  // namespace qrl2
