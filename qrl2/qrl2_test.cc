/*
 * Checks the table's operations in memory, without loading or saving a file. The cases build small
 * tables by hand and look at what refusals leave unchanged, how records and fields stay in step,
 * and what Clear keeps.
 */
#include "qrl2/qrl2.h"

#include <gtest/gtest.h>

namespace qrl2 {
namespace {

// With neither fields nor records, lookups give null and SetValue refuses. That refusal leaves the
// error code at kNoError, because only loads and saves record errors.
TEST(TQrl2, NewTableIsEmpty) {
  TQrl2 table;
  EXPECT_EQ(table.FieldNames().Count(), 0);
  EXPECT_TRUE(table.IsEmpty());
  EXPECT_EQ(table.CurrentRecord(), -1);
  EXPECT_EQ(table.GetRecord(0), nullptr);
  EXPECT_EQ(table.LastRecord(), nullptr);
  EXPECT_FALSE(table.SetValue(1, "x"));
  EXPECT_EQ(table.ErrorCode(), kNoError);
  EXPECT_EQ(table.ErrorText(), "");
  EXPECT_EQ(table.Separator(), ";");
  EXPECT_EQ(table.TableName(), "");
}

// Names are compared exactly, so a change of case or a leading space makes a new field. A tab is
// accepted because only spaces count as blank.
TEST(TQrl2, AddFieldRefusesBlankAndDuplicateNames) {
  TQrl2 table;
  for (const char* refused : {"", " ", "   "}) EXPECT_FALSE(table.AddField(refused)) << refused;
  EXPECT_TRUE(table.AddField("Title"));
  EXPECT_FALSE(table.AddField("Title"));
  EXPECT_TRUE(table.AddField("title"));
  EXPECT_TRUE(table.AddField(" Title"));
  EXPECT_TRUE(table.AddField("\t"));
  // The refused names must leave no trace in either list: four were accepted, so there are four
  // names and four types.
  ASSERT_EQ(table.FieldNames().Count(), 4);
  EXPECT_EQ(table.FieldNames().Get(2), " Title");
  EXPECT_EQ(table.FieldTypes().Count(), 4);
  EXPECT_EQ(table.FieldTypes().Get(3), "STRING");
}

TEST(TQrl2, TrimLeadingSpacesOnlyTakesSpaces) {
  EXPECT_EQ(TQrl2::TrimLeadingSpaces("  a b "), "a b ");
  EXPECT_EQ(TQrl2::TrimLeadingSpaces("\t a"), "\t a");
  EXPECT_EQ(TQrl2::TrimLeadingSpaces("   "), "");
}

TEST(TQrl2, RecordsKeepOneValuePerField) {
  TQrl2 table;
  // A record made before any field starts with no values and gains an empty one with each
  // AddField, as the counts of 0 and then 3 show.
  table.AddRecord();
  EXPECT_EQ(table.GetRecord(0)->Count(), 0);
  EXPECT_EQ(table.CurrentRecord(), 0);
  table.AddField("A");
  table.AddField("B");
  table.AddField("C");
  EXPECT_EQ(table.GetRecord(0)->Count(), 3);
  table.AddRecord();
  EXPECT_EQ(table.CurrentRecord(), 1);
  EXPECT_TRUE(table.SetValue(1, "first"));
  EXPECT_TRUE(table.SetValue(3, "third"));
  // Fields count from 1, so with three fields both 0 and 4 lie just outside the range.
  for (int refused : {0, 4, -1}) EXPECT_FALSE(table.SetValue(refused, "x")) << refused;
  EXPECT_EQ(table.LastRecord()->Get(0), "first");
  EXPECT_EQ(table.LastRecord()->Get(1), "");
  EXPECT_EQ(table.LastRecord()->Get(2), "third");
  EXPECT_EQ(table.GetRecord(0)->Get(0), "");
  EXPECT_EQ(table.GetRecord(-1), nullptr);
  EXPECT_EQ(table.GetRecord(2), nullptr);
  // Adding a field late must also extend records that already hold values.
  table.AddField("D");
  EXPECT_EQ(table.GetRecord(1)->Count(), 4);
  EXPECT_EQ(table.GetRecord(1)->Get(3), "");
}

TEST(TQrl2, SetFieldTypeInRangeOnly) {
  TQrl2 table;
  table.AddField("A");
  table.AddField("B");
  // Field 0 and field 3 lie on either side of the two fields, and neither call may alter a type.
  table.SetFieldType(0, "FLOAT");
  table.SetFieldType(3, "FLOAT");
  table.SetFieldType(1, "FLOAT");
  EXPECT_EQ(table.FieldTypes().Get(0), "FLOAT");
  EXPECT_EQ(table.FieldTypes().Get(1), "STRING");
}

TEST(TQrl2, ClearKeepsNameAndSeparator) {
  TQrl2 table;
  table.SetTableName("Movies");
  table.SetSeparator(",");
  table.AddField("A");
  table.AddRecord();
  table.SetValue(1, "v");
  table.Clear();
  EXPECT_EQ(table.TableName(), "Movies");
  EXPECT_EQ(table.Separator(), ",");
  EXPECT_EQ(table.FieldNames().Count(), 0);
  EXPECT_EQ(table.FieldTypes().Count(), 0);
  EXPECT_TRUE(table.IsEmpty());
  EXPECT_EQ(table.CurrentRecord(), -1);
  // A record added after Clear shows that the emptied arena can be used again and that indexes
  // restart at 0.
  table.AddRecord();
  EXPECT_EQ(table.CurrentRecord(), 0);
}

}  // namespace
}  // namespace qrl2
