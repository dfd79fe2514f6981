// What only the Windows program has: sharing modes, drive letters and backslashes.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "cvt2csv/testing/e2e_fixture.h"
#include "platform/charset.h"
#include "platform/files.h"
#include "qrl2/qrl2.h"
#include "qrl2/xlsx/xlsx_writer.h"
#include "util/code_page_guess.h"

namespace {

using namespace cvt2csv::testing;

class Cvt2CsvWindows : public Cvt2Csv {};

TEST_F(Cvt2CsvWindows, InputHeldByAnotherProgramIsRefused) {
  auto held = platform::OpenInputFile((Dir_ / "in.cvt").string());
  ASSERT_NE(held, nullptr);
  auto result = Run({"in.cvt", "out.csv"});
  EXPECT_EQ(result.Words, kBanner +
                              "Cannot load database.\r\nAnother program has in.cvt open: close "
                              "the catalog application and try again.\r\n");
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_FALSE(fs::exists(Dir_ / "out.csv"));
}

// As a spreadsheet program holds the workbook or CSV it has open.
TEST_F(Cvt2CsvWindows, AnOutputHeldByAnotherProgramIsNamedAsSuch) {
  WriteFile(Dir_ / "out.csv", "earlier");
  auto held = platform::OpenInputFile((Dir_ / "out.csv").string());
  ASSERT_NE(held, nullptr);
  auto result = Run({"in.cvt", "out.csv"});
  EXPECT_EQ(result.Words, kBanner +
                              "Cannot write CSV file.\r\nout.csv is open in another program: "
                              "close it and try again.\r\n");
  EXPECT_EQ(result.ExitCode, 1);
  held.reset();
  EXPECT_EQ(ReadFile(Dir_ / "out.csv"), "earlier");
}

TEST_F(Cvt2CsvWindows, TakesPathsWithDriveLettersAndBackslashes) {
  const std::string dir = fs::absolute(Dir_).make_preferred().string();
  ASSERT_EQ(dir[1], ':');
  ASSERT_NE(dir.find('\\'), std::string::npos);
  auto result = Run({dir + "\\in.cvt", dir + "\\out.csv", ","});
  EXPECT_EQ(result.Words, kBanner + "Conversion complete.\r\n");
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(ReadFile(Dir_ / "out.csv"), "Title,Year\r\nAlpha\\, the first,1999\r\nBe\\;ta\\n,\r\n");
}

// Each argument arrives as it was given, whatever spaces, quotes and
// backslashes the command line holds around it.
TEST_F(Cvt2CsvWindows, ArgumentsArriveWhole) {
  fs::create_directories(Dir_ / "a b\\c");
  WriteFile(Dir_ / "a b\\c" / "in.cvt", ReadFile(Dir_ / "in.cvt"));
  auto result = Run({"a b\\c\\in.cvt", ".\\a b\\c\\out.csv", "\""});
  EXPECT_EQ(result.Words, kBanner + "Conversion complete.\r\n");
  EXPECT_EQ(ReadFile(Dir_ / "a b\\c" / "out.csv"),
            "Title\"Year\r\nAlpha, the first\"1999\r\nBe\\;ta\\n\"\r\n");
}

TEST_F(Cvt2CsvWindows, MissingFolderOnADriveGetsNoFile) {
  const std::string dir = fs::absolute(Dir_).make_preferred().string();
  auto result = Run({dir + "\\in.cvt", dir + "\\missing\\out.csv"});
  EXPECT_EQ(result.Words, kBanner + "Cannot write CSV file.\r\nThe folder of " + dir +
                              "\\missing\\out.csv does not exist: check the output's name.\r\n");
  EXPECT_EQ(result.ExitCode, 1);
}

// Names outside the ANSI code page, as input and output, and a path longer
// than the 260 characters of the old file functions.
TEST_F(Cvt2CsvWindows, TakesAnyFileName) {
  const std::string catalog = ReadFile(Dir_ / "in.cvt");
  const std::string deep = std::string(120, 'd') + "\\" + std::string(120, 'e');
  fs::create_directories(Dir_ / fs::u8path(deep));
  const struct {
    std::string Input;
    std::string Output;
  } cases[] = {
      {"\xE6\x98\xA0\xE7\x94\xBB\xE3\x82\xAB\xE3\x82\xBF\xE3\x83\xAD\xE3\x82\xB0.cvt",
       "\xD0\xA4\xD0\xB8\xD0\xBB\xD1\x8C\xD0\xBC\xD1\x8B.csv"},
      {"Filmkatalog M\xC3\xBCller \xF0\x9F\x8E\xAC.cvt", "out \xF0\x9F\x8E\xAC.csv"},
      {deep + "\\" + std::string(40, 'c') + ".cvt", deep + "\\" + std::string(40, 'o') + ".csv"},
  };
  for (const auto& c : cases) {
    WriteFile(Dir_ / fs::u8path(c.Input), catalog);
    auto result = Run({c.Input, c.Output, ","});
    EXPECT_EQ(result.Words, kBanner + "Conversion complete.\r\n") << c.Output;
    EXPECT_EQ(ReadFile(Dir_ / fs::u8path(c.Output)),
              "Title,Year\r\nAlpha\\, the first,1999\r\nBe\\;ta\\n,\r\n")
        << c.Output;
    if (!qrl2::CanWriteXlsx()) continue;
    EXPECT_EQ(Run({"--xlsx", c.Input, c.Output + ".xlsx"}).Words,
              kBanner + "Conversion complete.\r\n")
        << c.Output;
    const std::string workbook = ReadFile(Dir_ / fs::u8path(c.Output + ".xlsx"));
    EXPECT_GT(workbook.size(), 1000u) << c.Output;
    EXPECT_EQ(workbook.substr(0, 2), "PK") << c.Output;
  }
  EXPECT_GT((fs::absolute(Dir_) / fs::u8path(cases[2].Output)).wstring().size(), 260u);
  // Nothing in the making stays behind, under any name; the deep folder is
  // looked at through its long-path form.
  const fs::path deepFolder(L"\\\\?\\" + fs::absolute(Dir_ / fs::u8path(deep)).wstring());
  for (const fs::path& folder : {fs::path(Dir_), deepFolder}) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      EXPECT_NE(entry.path().extension(), ".tmp") << entry.path().u8string();
    }
  }
}

// A catalog in a folder whose name is outside the ANSI code page, dropped
// on the program, becomes a workbook beside it.
TEST_F(Cvt2CsvWindows, ADroppedCatalogOfAnyNameBecomesAWorkbook) {
  if (!qrl2::CanWriteXlsx()) GTEST_SKIP() << "built without workbook output";
  // Outside the system's temporary folder, whose catalogs' outputs go elsewhere.
  platform::testing::TScopedTempDir beside(fs::current_path());
  const fs::path folder = beside.Path() / fs::u8path("Mes films \xC3\xA0 moi \xD0\xA4\xD0\xB8");
  fs::create_directories(folder);
  const fs::path catalog =
      folder / fs::u8path("\xD0\xA4\xD0\xB8\xD0\xBB\xD1\x8C\xD0\xBC\xD1\x8B.cvt");
  WriteFile(catalog, ReadFile(Dir_ / "in.cvt"));
  const std::string name = fs::absolute(catalog).make_preferred().u8string();
  auto result = Run({name}, {}, CVT2CSV_OWN_WINDOW_BINARY);
  EXPECT_EQ(result.ExitCode, 0) << result.Words;
  const std::string workbook =
      ReadFile(folder / fs::u8path("\xD0\xA4\xD0\xB8\xD0\xBB\xD1\x8C\xD0\xBC\xD1\x8B.xlsx"));
  EXPECT_GT(workbook.size(), 1000u);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

// A catalog dropped from a temporary folder, as the copy of one dragged out
// of a zip is, gets its workbook in the user's documents, not where it may
// be emptied away.
TEST_F(Cvt2CsvWindows, ADroppedCatalogInATemporaryFolderGoesToTheDocuments) {
  if (!qrl2::CanWriteXlsx()) GTEST_SKIP() << "built without workbook output";
  const std::string documents = platform::DocumentsFolder();
  ASSERT_FALSE(documents.empty());
  const std::string stem = "cvt2csv-dropped-" + std::to_string(std::random_device()());
  fs::copy_file(Dir_ / "in.cvt", Dir_ / (stem + ".cvt"));
  const std::string catalog = fs::absolute(Dir_ / (stem + ".cvt")).make_preferred().string();
  auto result = Run({catalog}, {}, CVT2CSV_OWN_WINDOW_BINARY);
  const fs::path workbook = fs::u8path(documents + stem + ".xlsx");
  const std::string bytes = ReadFile(workbook);
  std::error_code ignored;
  fs::remove(workbook, ignored);
  EXPECT_EQ(result.Words, kBanner +
                              "The catalog is in a temporary folder, which may be emptied: the "
                              "output goes to " +
                              documents + "\r\n" + catalog + " -> " + documents + stem +
                              ".xlsx\r\n2 records went into " + stem +
                              ".xlsx.\r\nConversion complete.\r\n\r\nPress Enter to close "
                              "this window.\r\n");
  EXPECT_EQ(bytes.substr(0, 2), "PK");
  EXPECT_FALSE(fs::exists(Dir_ / (stem + ".xlsx")));
}

// The separator is the ANSI byte of its first character, if it has one.
TEST_F(Cvt2CsvWindows, SeparatorIsAByteOfTheAnsiCodePage) {
  EXPECT_EQ(Run({"in.cvt", "out.csv", "\xC2\xA7"}).Words, kBanner + "Conversion complete.\r\n");
  EXPECT_EQ(ReadFile(Dir_ / "out.csv"),
            "Title\xA7Year\r\nAlpha, the first\xA7"
            "1999\r\nBe\\;ta\\n\xA7\r\n");
  auto refused = Run({"in.cvt", "other.csv", "\xE2\x88\x9E"});  // The infinity sign.
  EXPECT_EQ(refused.Words, kBanner + "The separator must be a character of one byte.\r\n");
  EXPECT_EQ(refused.ExitCode, 2);
  EXPECT_FALSE(fs::exists(Dir_ / "other.csv"));
}

}  // namespace

namespace {

// The system's ANSI page is the first candidate: a catalog of ASCII text is
// read in it, and one that plainly reads better in another page is not.
// Under Wine, LC_ALL=ru_RU.UTF-8 makes it CP1251.
TEST_F(Cvt2CsvWindows, TheSystemsPageComesFirst) {
  if (!util::IsCandidatePage(platform::SystemAnsiPage())) GTEST_SKIP() << "no ANSI page to prefer";
  const std::string system = "CP" + std::to_string(platform::SystemAnsiPage());
  using qrl2::testing::BuildFile;
  WriteFile(Dir_ / "ascii.cvt", BuildFile({"Films", {{"Title", 0}}, {{"Metropolis"}}}));
  EXPECT_NE(Run({"--info", "ascii.cvt"}).Stdout.find("Code page: " + system + " (the system's)"),
            std::string::npos);
  // "Сталкер", "Андрей Тарковский" in CP1251.
  WriteFile(Dir_ / "russian.cvt",
            BuildFile({"Films",
                       {{"Title", 0}},
                       {{"\xD1\xF2\xE0\xEB\xEA\xE5\xF0"},
                        {"\xC0\xED\xE4\xF0\xE5\xE9 \xD2\xE0\xF0\xEA\xEE\xE2\xF1\xEA\xE8\xE9"}}}));
  const std::string russian = Run({"--info", "russian.cvt"}).Stdout;
  EXPECT_NE(russian.find("Code page: CP1251 ("), std::string::npos) << russian;
}

}  // namespace
