#include "qrl2/load/recovery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qrl2/load/batch_loader.h"
#include "qrl2/qrl2.h"
#include "qrl2/testing/fixtures.h"
#include "qrl2/testing/random_damage.h"
#include "qrl2/testing/rescue_promise.h"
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

TEST(RecoverRecords, EveryKindOfDamageKeepsThePromise) {
  for (const TRescueCase& c : RescueCases()) {
    for (const TLoadPlan& plan : {TLoadPlan{}, TLoadPlan{64, 2}}) {
      TQrl2 table;
      const TRecords rows = Rescued(c.Bytes, plan, table);
      ExpectTheRescueKeepsItsPromise(c.What, c.Records, c.Count, table);
      EXPECT_FALSE(table.Recovery().Damage.empty()) << c.What;
    }
  }
}

// Damage the rescue's fuzzer found to break the promise once, kept as its
// inputs.
TEST(RecoverRecords, DamageTheFuzzerFoundKeepsThePromise) {
  const std::vector<std::vector<uint8_t>> inputs = {
      {0x4B, 0xCE, 0x87, 0xC7, 0xC9, 0xC9},        // Zeros, then exports in many values.
      {0xB5, 0x00, 0x06, 0x06, 0x2D, 0xFF, 0x3F},  // 0xFF inside a value's text.
      {0x46, 0xFF, 0x92, 0x82, 0x00, 0x43, 0x69},  // 0xFF over the lengths after exports.
      {0xBE, 0x29, 0x01, 0x01, 0x03, 0x0F, 0x87},  // 0xFF before a last value's export.
      {0x7F, 0x00, 0x7A, 0x00, 0xFF, 0xD7},        // A chain that fails once one has ended.
      {0xFF, 0x14, 0x4D, 0x00, 0xFF, 0x14, 0x4D, 0x00, 0x00, 0x00, 0x15, 0x55, 0xFF,
       0x00},                                      // Zeros, then a cut at a record's end.
      {0x77, 0x00, 0x3A, 0x65, 0x3A, 0x45},        // Zeros up to a last value that holds records.
      {0x23, 0x00, 0x04, 0x00, 0x06, 0x46},        // A lone misaligned record that ends the file.
      {0x0B, 0xFF, 0x96, 0x33, 0x46, 0x5B, 0xBF},  // A record run long around the damage.
      {0x31, 0x00, 0xFF, 0xFF, 0x62, 0x10, 0x05, 0xF3, 0x09, 0x74, 0x43, 0xCB,
       0xFB},  // 0xFF over small records, then a cut at a record's end.
      {0x01, 0xBB, 0x63, 0x42, 0xB8, 0x17, 0xE8, 0x4C, 0x77, 0x9B,
       0x63},  // 0xFF that a misaligned record from the last one read runs over.
      {0xFD, 0xED, 0x42, 0x44, 0xBA, 0x28, 0xA1, 0x63, 0xF7, 0x65, 0x23, 0x12, 0xE2, 0x63, 0xBF,
       0xE6, 0x32},  // A damaged length before an export, a cut three records after it.
      {0xCA, 0x7B, 0x60, 0x75, 0x4D, 0x63, 0x31, 0xFD, 0x30, 0xA4, 0x6D, 0x62, 0x32, 0x3D, 0xE9,
       0xB8, 0x3E},  // A damaged length before an export, 0xFF a record after it.
      {0x6C, 0x89, 0xD3, 0xB1, 0x76, 0xC8, 0xF1, 0x7D, 0x47, 0xB5, 0x17, 0xA2, 0xE7, 0x68, 0xB8,
       0x30, 0x0F},  // A damaged length, then a cut inside a later export.
      {0x47, 0x12, 0x7F, 0xF9, 0x5D, 0x33, 0x4B, 0x8A, 0x8B, 0x48,
       0x0B},  // 0xFF over a length, made too long, before one beyond the file.
  };
  for (const auto& input : inputs) {
    const testing::TRandomDamage damage = testing::RandomDamage(input.data(), input.size());
    ASSERT_FALSE(damage.Unframed);
    TQrl2 table;
    Rescued(damage.Bytes, TLoadPlan{}, table);
    std::string what = "input";
    for (uint8_t byte : input) what += " " + std::to_string(byte);
    ExpectTheRescueKeepsItsPromise(what, damage.Records, damage.Count, table);
  }
}

// Where the bytes offer no other reading, only the records the damage
// touched are lost.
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
       239},
      {"a cut", catalog.Bytes.substr(0, catalog.RecordStarts[100] + 6), 100},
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
// layout is read as itself: the chain inside its value fails where the
// value ends.
TEST(RecoverRecords, ARecordWhoseValueHoldsRecordsIsReadAsItself) {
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
  TQrl2 table;
  const TRecords rows = Rescued(bytes, TLoadPlan{}, table);
  EXPECT_EQ(rows.size(), 239u);
  auto original = catalog.Table.Records;
  original[131][1] = original[131][1].substr(0, original[131][1].find('\0'));
  ExpectTheRescueKeepsItsPromise("a held export", original, 240, table);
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
// either side of it, and how many records it held.
TEST(RecoverRecords, NamesTheStretchAndItsNeighbours) {
  const testing::TRescueCatalog catalog = testing::RescueCatalog();
  std::string bytes = catalog.Bytes;
  const size_t from = catalog.RecordStarts[50] + 6;
  for (size_t i = from; i < catalog.RecordStarts[53]; ++i) bytes[i] = '\xFF';
  TQrl2 table;
  const auto records = Rescued(bytes, TLoadPlan{}, table);
  ASSERT_EQ(table.Recovery().Damage.size(), 1u);
  const TDamagedStretch& stretch = table.Recovery().Damage[0];
  EXPECT_EQ(records[static_cast<size_t>(stretch.LastBefore)][0], "Film 49");
  EXPECT_EQ(records[static_cast<size_t>(stretch.FirstAfter)][0], "Film 53");
  EXPECT_EQ(stretch.From, static_cast<int64_t>(catalog.RecordStarts[50]));
  EXPECT_EQ(stretch.To, static_cast<int64_t>(catalog.RecordStarts[53]));
  EXPECT_EQ(stretch.Lost, 3);
  EXPECT_EQ(records.size(), 237u);
}

// A length that cannot be, right after reading went on again: each search
// starts after the last, so the rescue ends, and invents nothing.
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
  const TRecords rows = Rescued(bytes, TLoadPlan{}, table);
  EXPECT_LE(rows.size(), 1u);
  ExpectTheRescueKeepsItsPromise("resume", {{"Alpha", "1999", "one\r\ntwo"}}, 2, table);
  EXPECT_EQ(table.Recovery().Damage.size(), 1u);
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
