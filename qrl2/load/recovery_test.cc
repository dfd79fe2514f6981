#include "qrl2/load/recovery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qrl2/load/batch_loader.h"
#include "qrl2/qrl2.h"
#include "qrl2/testing/fixtures.h"
#include "util/memory_source.h"

namespace qrl2 {
namespace {

using testing::RescueCases;
using testing::TRescueCase;

std::vector<std::vector<std::string>> Rescued(const std::string& bytes, const TLoadPlan& plan,
                                              TQrl2& table) {
  util::TMemorySource source(bytes);
  EXPECT_TRUE(table.LoadFromSource(source, plan, true));
  std::vector<std::vector<std::string>> records;
  for (int32_t r = 0; r < table.Records().Count(); ++r) {
    std::vector<std::string> values;
    for (int32_t f = 0; f < table.FieldNames().Count(); ++f)
      values.push_back(table.GetRecord(r)->Get(f));
    records.push_back(values);
  }
  return records;
}

// Every record rescued is one of the catalog's, in order; every record the
// damage did not touch is there, but for the one just before the damage,
// which the rules may drop; after a cut, exactly the records before it.
TEST(RecoverRecords, KeepsEveryUntouchedRecordAndInventsNone) {
  const testing::TRescueCatalog catalog = testing::RescueCatalog();
  const auto& original = catalog.Table.Records;
  for (const TRescueCase& c : RescueCases()) {
    for (const TLoadPlan& plan : {TLoadPlan{}, TLoadPlan{64, 2}}) {
      TQrl2 table;
      const auto rescued = Rescued(c.Bytes, plan, table);
      std::vector<size_t> found;
      size_t next = 0;
      for (const auto& record : rescued) {
        while (next < original.size() && original[next] != record) ++next;
        ASSERT_LT(next, original.size()) << c.What << ": a record the catalog does not hold";
        found.push_back(next++);
      }
      if (c.Cut) {
        EXPECT_EQ(found.size(), c.First) << c.What;
        EXPECT_EQ(table.Recovery().Damage.size(), 1u) << c.What;
        continue;
      }
      for (size_t i = 0; i < original.size(); ++i) {
        const bool touched = i >= c.First && i <= c.Last;
        const bool beside = i + 1 == c.First;
        if (touched || beside) continue;
        EXPECT_NE(std::find(found.begin(), found.end(), i), found.end())
            << c.What << ": record " << i << " is lost";
      }
      EXPECT_FALSE(table.Recovery().Damage.empty()) << c.What;
      EXPECT_EQ(table.Recovery().Expected, 240) << c.What;
    }
  }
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

// Where the damage lies, in the file's offsets, and which kept records stand
// on either side of it: a length that cannot be drops the record before too.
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
  EXPECT_EQ(records.size(), 236u);
}

// A length that cannot be, right after reading went on again, drops the
// record reading went on at; a search that started before it would find it
// again, without end. Each search starts after the last, and neither that
// record nor one inside a dropped one is taken.
TEST(RecoverRecords, EndsAndInventsNothingWhereDamageFollowsAResume) {
  const std::string bytes(
      "\x51\x52\x4C\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00"
      "\x00\x00\x06\x00\x00\x00\x4D\x6F\x76\x69\x65\x73\x03\x00\x00\x00"
      "\x02\x00\x00\x00\x00\x05\x00\x00\x00\x54\x69\x74\x6C\x65\x01\x04"
      "\x00\x00\x00\x59\x65\x61\x72\x02\x05\x00\x00\x00\x4E\x6F\x74\x65"
      "\x73\x00\x00\x00\x00\x05\x00\x00\x00\x41\x6C\x70\x68\x61\x04\x00"
      "\x00\x00\x31\x39\x39\x39\x08\x00\x00\x00\x6F\x6E\x65\x0D\x0A\x74"
      "\x77\x6F\x00\x00\x00\x00\x04\x00\x00\x52\x52\x52\x52\x52\x52\x52"
      "\x52\x52\x52\x52\x52\x52\x52\x52\x52\x52\x52\x52\x52\x52\x52\x52"
      "\x52\x00\x42\x65\x74\x61\x00\x00\x00\x00\x03\x00\x00\x00\x78",
      143);
  TQrl2 table;
  EXPECT_EQ(Rescued(bytes, TLoadPlan{}, table).size(), 0u);
  EXPECT_EQ(table.Recovery().Damage.size(), 1u);
}

// Without a rescue the same files are refused, naming the records as the cause.
TEST(RecoverRecords, WithoutItDamagedRecordsAreRefused) {
  for (const TRescueCase& c : RescueCases()) {
    TQrl2 table;
    util::TMemorySource source(c.Bytes);
    if (table.LoadFromSource(source)) continue;  // A change that still reads whole.
    EXPECT_TRUE(table.Cause() == TErrorCause::RecordsCut ||
                table.Cause() == TErrorCause::RecordBadLength)
        << c.What;
  }
}

}  // namespace
}  // namespace qrl2
