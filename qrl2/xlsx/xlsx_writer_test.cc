/*
 * Saves generated tables through the workbook output with different helper counts and checks that
 * the outcome does not depend on them. Each save returns either the file's bytes or a refusal
 * text, so one string comparison covers success and failure alike. Without workbook support the
 * tests are skipped.
 */
#include "qrl2/xlsx/xlsx_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>

#include "platform/testing/temp_dir.h"
#include "qrl2/qrl2.h"
#include "util/worker_thread.h"

namespace qrl2 {
namespace {

// Records enough for several runs and several pieces of the sheet's XML,
// every value different but for a shelf that repeats, which is shared, and
// too long a note in records `tooLong`.
void Fill(TQrl2& table, int records, std::initializer_list<int> tooLong = {}) {
  table.AddField("Title");
  table.AddField("Rating");
  table.AddField("Notes");
  table.AddField("Shelf");
  for (int i = 1; i <= records; ++i) {
    table.AddRecord();
    // 7919 and 100003 share no factor, so titles stay distinct up to 100003 records.
    table.SetValue(1, "Film number " + std::to_string(i * 7919 % 100003));
    table.SetValue(2, std::to_string(i % 10) + "." + std::to_string(i % 7) + "0");
    const bool refused = std::find(tooLong.begin(), tooLong.end(), i) != tooLong.end();
    // A worksheet cell holds at most 32767 characters, so 40000 forces a refusal.
    table.SetValue(3, refused ? std::string(40000, 'n')
                              : "Seen " + std::to_string(i) + " times\r\nLent to nobody");
    table.SetValue(4, "Shelf " + std::to_string(i * 31 % 997));
  }
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class XlsxWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!CanWriteXlsx()) GTEST_SKIP() << "built without workbook output";
    util::WantEveryHelper();
  }
  std::string Saved(TQrl2& table, int helpers) {
    const std::string path = (Temp_.Path() / ("out" + std::to_string(helpers) + ".xlsx")).string();
    TXlsxFormat format(*Charset_);
    format.Helpers = helpers;
    // Fixed, so that the clock cannot make two saves differ.
    format.Created = 1700000000;
    TXlsxOutput output(format);
    const TStatus status = WriteOutput(table, {path}, output);
    if (!status.Ok()) return "refused: " + status.Detail;
    return ReadBytes(path);
  }

  platform::testing::TScopedTempDir Temp_;
  std::unique_ptr<platform::TCharset> Charset_ = platform::TCharset::Open("CP1252");
};

TEST_F(XlsxWriter, TheBytesAreTheSameOnAnyNumberOfThreads) {
  TQrl2 table;
  Fill(table, 30000);
  const std::string alone = Saved(table, 0);
  // The zip signature also rules out a refusal text, which would otherwise compare equal on every
  // run.
  ASSERT_EQ(alone.substr(0, 2), "PK");
  ASSERT_NE(alone.find("xl/sharedStrings.xml"), std::string::npos);
  // Comparing inside EXPECT_TRUE keeps a failure from printing whole workbooks.
  for (int helpers : {1, 3}) EXPECT_TRUE(Saved(table, helpers) == alone) << helpers;
}

TEST_F(XlsxWriter, TheFirstRecordAWorksheetCannotHoldIsNamedWhateverTheThreads) {
  TQrl2 table;
  // Both records are too long; 5000 must be reported even if a helper reaches 25000 first.
  Fill(table, 30000, {25000, 5000});
  for (int helpers : {0, 3}) {
    // The prefix is exactly 34 characters; the rest of the detail is left unchecked.
    EXPECT_EQ(Saved(table, helpers).substr(0, 34), "refused: Record 5000, field Notes:") << helpers;
  }
}

}  // namespace
}  // namespace qrl2
