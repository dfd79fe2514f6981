#include "qrl2/xlsx/value_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qrl2::xlsx {
namespace {

// Values of every length, many more than the first table holds, each found
// with the number it first took; others, and prefixes, are not there.
TEST(TValueTable, KeepsEachValuesFirstNumberAsItGrows) {
  std::vector<std::string> values;
  for (int i = 0; i < 5000; ++i)
    values.push_back(std::string(static_cast<size_t>(i % 20), 'x') + std::to_string(i));
  values.push_back("");
  TValueTable table;
  for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(table.Add(values[i], i), i);
  for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(table.Add(values[i], 99999), i);
  EXPECT_EQ(table.Size(), values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    const uint64_t* number = table.Find(values[i]);
    ASSERT_NE(number, nullptr) << values[i];
    EXPECT_EQ(*number, i);
  }
  EXPECT_EQ(table.Find("x"), nullptr);
  EXPECT_EQ(table.Find("1x"), nullptr);
  EXPECT_EQ(table.Find(std::string(19, 'x') + "200"), nullptr);
  EXPECT_EQ(TValueTable().Find("a"), nullptr);
  size_t visited = 0;
  table.ForEach([&](std::string_view value, uint64_t number) {
    EXPECT_EQ(value, values[static_cast<size_t>(number)]);
    ++visited;
  });
  EXPECT_EQ(visited, values.size());
}

}  // namespace
}  // namespace qrl2::xlsx
