// Started from the file manager: a double-click, or catalogs dropped on the
// program, in a console window of its own that closes when it ends.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "cvt2csv/testing/e2e_fixture.h"
#include "platform/files.h"
#include "qrl2/qrl2.h"
#include "qrl2/xlsx/xlsx_writer.h"

namespace {

using namespace cvt2csv::testing;
using platform::testing::TRunResult;
using qrl2::testing::BuildFile;

const std::string kPressEnter = "Press Enter to close this window.\r\n";

class Cvt2CsvOwnWindow : public Cvt2Csv {
 protected:
  // Windows' own temporary folder holds the file manager's copies of files
  // dragged out of zips, whose outputs go elsewhere: the tests run beside
  // the program instead.
  Cvt2CsvOwnWindow()
      : Cvt2Csv(kWindows ? fs::current_path() : fs::temp_directory_path()),
        Folder_(fs::absolute(Dir_).make_preferred().string() + (kWindows ? "\\" : "/")) {}
  const std::string Folder_;

  // The window shows standard output, on every system.
  TRunResult RunInOwnWindow(const std::vector<std::string>& args) {
    TRunResult result = RunWithErrors(args, {}, CVT2CSV_OWN_WINDOW_BINARY);
    EXPECT_EQ(result.Stderr, "");
    return result;
  }
};

TEST_F(Cvt2CsvOwnWindow, DroppedCatalogsBecomeWorkbooksBesideThem) {
  if (!qrl2::CanWriteXlsx()) GTEST_SKIP() << "built without workbook output";
  const std::string dir = Folder_;
  fs::copy_file(Dir_ / "in.cvt", Dir_ / "second.cvt");
  WriteFile(Dir_ / "in.xlsx", "a file of the user's");
  TRunResult result = RunInOwnWindow({dir + "in.cvt", dir + "second.cvt"});
  EXPECT_EQ(result.Stdout, kBanner + dir + "in.cvt -> " + dir + "in (2).xlsx\r\n" +
                               "2 records went into in (2).xlsx.\r\nConversion complete.\r\n\r\n" +
                               dir + "second.cvt -> " + dir +
                               "second.xlsx\r\n2 records went into second.xlsx.\r\n"
                               "Conversion complete.\r\n\r\n" +
                               kPressEnter);
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(ReadFile(Dir_ / "in.xlsx"), "a file of the user's");
  EXPECT_EQ(ReadFile(Dir_ / "in (2).xlsx").substr(0, 2), "PK");
  EXPECT_EQ(ReadFile(Dir_ / "second.xlsx").substr(0, 2), "PK");
}

TEST_F(Cvt2CsvOwnWindow, ADoubleClickShowsTheUsageAndTheDrop) {
  TRunResult clicked = RunInOwnWindow({});
  EXPECT_EQ(clicked.Stdout, kBanner + kUsage +
                                "\r\nCatalog files dropped on this program become workbooks beside "
                                "them.\r\n" +
                                kPressEnter);
  EXPECT_EQ(clicked.ExitCode, 2);
}

// Every dropped file is a file of the user's: one that is not a catalog is
// named and left byte for byte as it was, never taken for an output.
TEST_F(Cvt2CsvOwnWindow, ADroppedFileThatIsNoCatalogIsLeftAsItIs) {
  WriteFile(Dir_ / "notes.txt", "my notes");
  WriteFile(Dir_ / "old.xlsx", "PK an old workbook");
  const std::string dir = Folder_;
  TRunResult result = RunInOwnWindow({dir + "in.cvt", dir + "notes.txt", dir + "old.xlsx"});
  const std::string converted =
      qrl2::CanWriteXlsx()
          ? dir + "in.cvt -> " + dir + "in.xlsx\r\n2 records went into in.xlsx.\r\n"
          : dir + "in.cvt -> " + dir + "in.csv\r\n2 records went into in.csv.\r\n";
  EXPECT_EQ(result.Stdout, kBanner + converted + "Conversion complete.\r\n\r\n" + dir +
                               "notes.txt: not a catalog; it is left as it is.\r\n\r\n" + dir +
                               "old.xlsx: not a catalog; it is left as it is.\r\n\r\n" +
                               kPressEnter);
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_EQ(ReadFile(Dir_ / "notes.txt"), "my notes");
  // A file that cannot be read is told why, as the console tells it.
  fs::create_directory(Dir_ / "folder.cvt");
  TRunResult unread = RunInOwnWindow({dir + "gone.cvt", dir + "folder.cvt"});
  EXPECT_EQ(unread.Stdout, kBanner + dir +
                               "gone.cvt does not exist: check its name and folder.\r\n"
                               "\r\n" +
                               dir + "folder.cvt is a folder, not a catalog file.\r\n\r\n" +
                               kPressEnter);
  EXPECT_EQ(unread.ExitCode, 1);
  EXPECT_EQ(ReadFile(Dir_ / "old.xlsx"), "PK an old workbook");
}

// The window counts the values that a printed cell shows only in part, as
// the command line does.
TEST_F(Cvt2CsvOwnWindow, ADropSaysHowManyValuesAPrintedCellShowsOnlyInPart) {
  if (!qrl2::CanWriteXlsx()) GTEST_SKIP() << "built without workbook output";
  const std::string dir = Folder_;
  std::string cut;
  for (int i = 0; i < 1000; ++i) cut += "remarkable ";
  WriteFile(Dir_ / "reviews.cvt",
            BuildFile({"T", {{"Title", 0}, {"Review", 0}}, {{"Ran", cut}, {"Solaris", cut}}}));
  TRunResult result = RunInOwnWindow({dir + "reviews.cvt"});
  EXPECT_EQ(result.Stdout, kBanner + dir + "reviews.cvt -> " + dir +
                               "reviews.xlsx\r\n2 records went into reviews.xlsx.\r\n"
                               "Conversion complete.\r\n"
                               "2 values are longer than a printed cell shows; the CSV holds "
                               "them whole.\r\n\r\n" +
                               kPressEnter);
  EXPECT_EQ(result.ExitCode, 0);
}

// No option can be added to a drop: a catalog that a worksheet cannot hold
// is written whole as a UTF-8 CSV beside it, under a name no file has.
TEST_F(Cvt2CsvOwnWindow, ACatalogTooLargeForAWorksheetBecomesACsv) {
  if (!qrl2::CanWriteXlsx()) GTEST_SKIP() << "built without workbook output";
  const std::string dir = Folder_;
  WriteFile(Dir_ / "long.cvt", BuildFile({"T",
                                          {{"Title", 0}, {"Notes", 0}},
                                          {{"Caf\xE9", "b"}, {"c", std::string(40000, 'x')}}}));
  WriteFile(Dir_ / "long.csv", "a file of the user's");
  TRunResult result = RunInOwnWindow({dir + "long.cvt"});
  EXPECT_EQ(
      result.Stdout,
      kBanner +
          "Record 2, field Notes: 40,000 characters, more than a worksheet cell holds "
          "(32,767)\r\n" +
          "A worksheet cannot hold this catalog: it is written as a CSV file instead.\r\n"
          "Open it with the spreadsheet's import of text files (in Excel: Data, From "
          "Text/CSV), not by a double-click, so that every value stays text.\r\n" +
          dir + "long.cvt -> " + dir +
          "long (2).csv\r\n2 records went into long (2).csv.\r\nConversion complete.\r\n" +
          // One "Caf\xE9" is too little to be sure of, the system's page or not.
          "The text was read as CP1252, which it did not plainly show; if letters look wrong, "
          "name its page, as --charset=CP1251.\r\n" +
          "\r\n" + kPressEnter);
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_FALSE(fs::exists(Dir_ / "long.xlsx"));
  EXPECT_EQ(ReadFile(Dir_ / "long.csv"), "a file of the user's");
  EXPECT_EQ(ReadFile(Dir_ / "long (2).csv"),
            "\xEF\xBB\xBFTitle,Notes\r\nCaf\xC3\xA9,b\r\nc," + std::string(40000, 'x') + "\r\n");
}

// A catalog on a disc or a read-only share: its workbook goes to the
// user's documents, and the window says where. Where a file system can be
// mounted read-only.
TEST_F(Cvt2CsvOwnWindow, ACatalogInAFolderThatTakesNoFilesHasItsWorkbookInTheDocuments) {
  if (kWindows) GTEST_SKIP() << "mounting is a POSIX feature";
  if (!qrl2::CanWriteXlsx()) GTEST_SKIP() << "built without workbook output";
  const fs::path disc = Dir_ / "disc";
  const TMountedFolder mounted(disc, "64k");
  if (!mounted.Mounted()) GTEST_SKIP() << "no file system can be mounted here";
  const std::string stem = "cvt2csv-disc-" + std::to_string(std::random_device()());
  fs::copy_file(Dir_ / "in.cvt", disc / (stem + ".cvt"));
  ASSERT_TRUE(mounted.MakeReadOnly());
  const std::string documents = platform::DocumentsFolder();
  const std::string catalog = (disc / (stem + ".cvt")).string();
  TRunResult result = RunInOwnWindow({catalog});
  const fs::path workbook = documents + stem + ".xlsx";
  const std::string bytes = ReadFile(workbook);
  std::error_code ignored;
  fs::remove(workbook, ignored);
  EXPECT_EQ(result.Stdout,
            kBanner + "The catalog's folder takes no new files: the output goes to " + documents +
                "\r\n" + catalog + " -> " + documents + stem + ".xlsx\r\n2 records went into " +
                stem + ".xlsx.\r\nConversion complete.\r\n\r\n" + kPressEnter);
  EXPECT_EQ(bytes.substr(0, 2), "PK");
}

}  // namespace
