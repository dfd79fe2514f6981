#include "qrl2/load/records_run_on.h"

#include <gtest/gtest.h>

#include <string>

#include "qrl2/testing/file_builder.h"

namespace qrl2 {
namespace {

using testing::TFileBuilder;

// `count` records of `fields` values each, in a little-endian file's order.
std::string Records(int count, size_t fields) {
  TFileBuilder file(testing::TLayout{1});
  for (int r = 0; r < count; ++r) {
    file.Prefix();
    for (size_t f = 0; f < fields; ++f) file.String("value " + std::to_string(r));
  }
  return file.Bytes();
}

// A record of two values whose last is empty: its length's zeros end it.
std::string EmptyLast() {
  TFileBuilder file(testing::TLayout{1});
  file.Prefix().String("x").String("");
  return file.Bytes();
}

TEST(RecordsRunOn, FindsRecordsThatRunOnToTheEnd) {
  const std::string three = Records(3, 2);
  const struct {
    const char* Name;
    std::string Bytes;
    int64_t Records;
    size_t Fields;
  } cases[] = {
      {"nothing after the count", "", 0, 0},
      {"zeros alone: a zeroed tail, not records", std::string(64, '\0'), 0, 0},
      {"records to the end", three, 3, 2},
      {"records, then zeros to the end", three + std::string(100, '\0'), 3, 2},
      {"records, the last with an empty last value", three + EmptyLast(), 4, 2},
      {"records, then bytes that are none", three + "garbage", 0, 0},
      {"a record cut short", three.substr(0, three.size() - 2), 0, 0},
      {"records of another count of values", Records(4, 5), 4, 5},
      {"one record of another count could be chance", Records(1, 5), 0, 0},
  };
  for (const auto& c : cases) {
    const TRecordsRunOn on = RecordsRunOn(c.Bytes, 2, true, 1 << 20);
    EXPECT_EQ(on.Records, c.Records) << c.Name;
    EXPECT_EQ(on.FieldCount, c.Fields) << c.Name;
  }
}

TEST(RecordsRunOn, TakesNoValueWithAZeroBeforeItsEndAsText) {
  // One value of five bytes "ab\0cd": a length's bytes, not typed text.
  TFileBuilder file(testing::TLayout{1});
  file.Prefix().String(std::string("ab\0cd", 5));
  EXPECT_EQ(RecordsRunOn(file.Bytes(), 1, true, 1 << 20).Records, 0);
}

}  // namespace
}  // namespace qrl2
