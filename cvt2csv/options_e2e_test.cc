// The options: spreadsheet CSV, UTF-8, the table's description, quiet runs and pipes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cvt2csv/testing/e2e_fixture.h"

namespace {

using namespace cvt2csv::testing;
using platform::testing::TRunResult;
using qrl2::testing::BuildFile;
using qrl2::testing::TTable;

const std::string kMissing =
    "Cannot load database.\r\nmissing.cvt does not exist: check its name and folder.\r\n";

class Cvt2CsvOptions : public Cvt2Csv {
 protected:
  void SetUp() override {
    Cvt2Csv::SetUp();
    WriteFile(Dir_ / "tricky.cvt", BuildFile({"Films",
                                              {{"Title", 0}, {"Note, \"quoted\"", 0}, {"Year", 1}},
                                              {{"Am\xE9lie", "say \"hi\", twice", "2001"},
                                               {"Two\r\nlines", "lone\nfeed", ""},
                                               {"back\\slash n", "semi;colon", "1999"}}}));
    WriteFile(Dir_ / "single.cvt", BuildFile({"One", {{"Only", 0}}, {{"a"}, {""}, {"b"}}}));
  }
};

// Each option's file, from the same catalogs.
TEST_F(Cvt2CsvOptions, WritesTheFileEachOptionAsksFor) {
  // The spreadsheet dialect is UTF-8, from the page found, unless the bytes are asked for.
  const std::string tricky =
      "Title,\"Note, \"\"quoted\"\"\",Year\r\n"
      "Am\xC3\xA9lie,\"say \"\"hi\"\", twice\",2001\r\n"
      "\"Two\r\nlines\",\"lone\nfeed\",\r\n"
      "back\\slash n,semi;colon,1999\r\n";
  const struct {
    std::vector<std::string> Args;
    std::string Csv;
  } cases[] = {
      {{"--csv", "tricky.cvt", "out.csv"}, tricky},
      {{"--csv", "tricky.cvt", "out.csv", ";"},
       "Title;\"Note, \"\"quoted\"\"\";Year\r\n"
       "Am\xC3\xA9lie;\"say \"\"hi\"\", twice\";2001\r\n"
       "\"Two\r\nlines\";\"lone\nfeed\";\r\n"
       "back\\slash n;\"semi;colon\";1999\r\n"},
      // A lone empty value is quoted, so that it is not taken for a blank line.
      {{"--csv", "--no-header", "single.cvt", "out.csv"}, "a\r\n\"\"\r\nb\r\n"},
      {{"--no-header", "in.cvt", "out.csv"}, "Alpha, the first;1999\r\nBe\\;ta\\n;\r\n"},
      {{"--charset=CP1252", "--csv", "tricky.cvt", "out.csv"}, tricky},
      {{"--charset=bytes", "--csv", "tricky.cvt", "out.csv"},
       "Title,\"Note, \"\"quoted\"\"\",Year\r\n"
       "Am\xE9lie,\"say \"\"hi\"\", twice\",2001\r\n"
       "\"Two\r\nlines\",\"lone\nfeed\",\r\n"
       "back\\slash n,semi;colon,1999\r\n"},
      // The plain dialect keeps the catalog's bytes.
      {{"tricky.cvt", "out.csv"},
       "Title;Note, \"quoted\";Year\r\nAm\xE9lie;say \"hi\", twice;2001\r\n"
       "Two\\nlines;lone\\nfeed;\r\nback\\\\slash n;semi\\;colon;1999\r\n"},
      // After the input name nothing is an option.
      {{"--", "--csv", "out.csv", "-x"}, "A\r\nx,y\r\n"},
      {{"in.cvt", "out.csv", "-x"}, "Title-Year\r\nAlpha, the first-1999\r\nBe\\;ta\\n-\r\n"},
  };
  WriteFile(Dir_ / "--csv", BuildFile({"T", {{"A", 0}}, {{"x,y"}}}));
  for (const auto& c : cases) {
    fs::remove(Dir_ / "out.csv");
    TConsoleRun result = Run(c.Args);
    EXPECT_EQ(result.Words, kConverted) << c.Args[0] << " " << c.Args[1];
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(ReadFile(Dir_ / "out.csv"), c.Csv) << c.Args[0] << " " << c.Args[1];
  }
}

TEST_F(Cvt2CsvOptions, EachDialectRefusesTheSeparatorsItWrites) {
  const struct {
    std::vector<std::string> Args;
    std::string Line;  // Empty: the separator is taken.
  } cases[] = {
      {{"--csv", "in.cvt", "out.csv", "\""}, "The separator cannot be a double quote, CR or LF."},
      {{"--csv", "in.cvt", "out.csv", "\r"}, "The separator cannot be a double quote, CR or LF."},
      {{"--csv", "in.cvt", "out.csv", "\n"}, "The separator cannot be a double quote, CR or LF."},
      {{"--csv", "in.cvt", "out.csv", "\\"}, ""},
      {{"--csv", "in.cvt", "out.csv", "n"}, ""},
      {{"in.cvt", "out.csv", "\""}, ""},
      {{"--charset=CP1252", "in.cvt", "out.csv", "\xC2\xA7"},  // The section sign in UTF-8.
       "In a CSV of UTF-8 the separator must be an ASCII character."},
  };
  for (const auto& c : cases) {
    fs::remove(Dir_ / "out.csv");
    TConsoleRun result = Run(c.Args);
    if (c.Line.empty()) {
      EXPECT_EQ(result.Words, kConverted) << c.Args.back();
      EXPECT_EQ(result.ExitCode, 0);
    } else {
      EXPECT_EQ(result.Words, kBanner + c.Line + "\r\n") << c.Args.back();
      EXPECT_EQ(result.ExitCode, 2);
      EXPECT_FALSE(fs::exists(Dir_ / "out.csv"));
    }
  }
}

TEST_F(Cvt2CsvOptions, CharsetFailuresNameTheRecordAndField) {
  TConsoleRun result = Run({"--charset=NO-SUCH-CODE-PAGE", "in.cvt", "out.csv"});
  EXPECT_EQ(result.Words, kBanner + "Unknown character set: NO-SUCH-CODE-PAGE\r\n");
  EXPECT_EQ(result.ExitCode, 2);

  WriteFile(Dir_ / "bad.cvt",
            BuildFile({"T", {{"Title", 0}, {"Notes", 0}}, {{"\xE9", "x"}, {"fine", "a\xAA"}}}));
  WriteFile(Dir_ / "out.csv", "earlier output");
  result = Run({"--charset=CP1253", "bad.cvt", "out.csv"});
  EXPECT_EQ(result.Words, kBanner +
                              "Database conversion error: Record 2, field Notes: byte 0xAA "
                              "cannot be converted from CP1253\r\n");
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_EQ(ReadFile(Dir_ / "out.csv"), "earlier output");
}

// Each page's printable bytes come out as the iconv command converts them,
// and the unassigned bytes 0x80 to 0x9F of the Windows pages as C1 controls.
TEST_F(Cvt2CsvOptions, CodePagesConvertAsIconvDoes) {
  if (kWindows) GTEST_SKIP() << "the iconv command";
  // What the command makes of `bytes`; with `dropping`, what it can of them.
  auto iconv = [this](const std::string& page, const std::string& bytes, bool dropping) {
    WriteFile(Dir_ / "bytes.txt", bytes);
    std::vector<std::string> args = {"-f", page, "-t", "UTF-8", (Dir_ / "bytes.txt").string()};
    if (dropping) args.insert(args.begin(), "-c");
    return platform::testing::Run("/usr/bin/iconv", args).Stdout;
  };
  const struct {
    const char* Page;
    bool C1Controls;
  } pages[] = {{"CP1250", true},  {"CP1251", true},      {"CP1252", true},       {"CP1253", true},
               {"CP1254", true},  {"CP1255", true},      {"CP1256", true},       {"CP1257", true},
               {"CP1258", true},  {"ISO-8859-1", false}, {"ISO-8859-15", false}, {"CP850", false},
               {"KOI8-R", false}, {"TCVN5712-1", false}};
  for (const auto& page : pages) {
    // Which bytes the page has a character for: one a line, an empty line
    // where the command has none. Double quotes and commas aside.
    std::string lines;
    for (int b = 0x20; b <= 0xFF; ++b) lines += std::string(1, static_cast<char>(b)) + "\n";
    const std::string converted = iconv(page.Page, lines, true);
    std::string bytes;     // The value in the catalog.
    std::string run;       // Its bytes since the last C1 control.
    std::string expected;  // Converted a run at a time, so that combining marks join their letters.
    size_t line = 0;
    for (int b = 0x20; b <= 0xFF; ++b) {
      const size_t end = converted.find('\n', line);
      const bool assigned = end > line;
      line = end + 1;
      if (b == '"' || b == ',') continue;
      if (assigned) {
        bytes += static_cast<char>(b);
        run += static_cast<char>(b);
      } else if (page.C1Controls && b >= 0x80 && b <= 0x9F) {
        bytes += static_cast<char>(b);
        expected += iconv(page.Page, run, false) + "\xC2" + static_cast<char>(b);
        run.clear();
      }
    }
    expected += iconv(page.Page, run, false);
    WriteFile(Dir_ / "page.cvt", BuildFile({"T", {{"All", 0}}, {{bytes}}}));
    fs::remove(Dir_ / "out.csv");
    TConsoleRun result =
        Run({"--csv", "--no-header", std::string("--charset=") + page.Page, "page.cvt", "out.csv"});
    EXPECT_EQ(result.ExitCode, 0) << page.Page << ": " << result.Words;
    EXPECT_EQ(ReadFile(Dir_ / "out.csv"), expected + "\r\n") << page.Page;
  }
}

TEST_F(Cvt2CsvOptions, InfoDescribesTheTableAndWritesNothing) {
  TConsoleRun result = Run({"--info", "--charset=CP1252", "tricky.cvt", "out.csv"});
  EXPECT_EQ(result.Console, kBanner +
                                "Table: Films\r\n"
                                "Records: 3\r\n"
                                "Fields: 3\r\n"
                                "1: Title (STRING)\r\n"
                                "2: Note, \"quoted\" (STRING)\r\n"
                                "3: Year (FLOAT)\r\n"
                                "Code page: CP1252 (named)\r\n");
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_FALSE(fs::exists(Dir_ / "out.csv"));
  EXPECT_EQ(Run({"--info", "--quiet", "missing.cvt"}).Words, kMissing);
  // On POSIX a script reads the description alone.
  if (!kWindows) {
    EXPECT_EQ(result.Stdout.substr(0, 14), "Table: Films\r\n");
  }
}

TEST_F(Cvt2CsvOptions, QuietPrintsOnlyFailures) {
  EXPECT_EQ(Run({"--quiet", "in.cvt", "out.csv"}).Words, "");
  EXPECT_TRUE(fs::exists(Dir_ / "out.csv"));
  TConsoleRun result = Run({"--quiet", "missing.cvt", "out2.csv"});
  EXPECT_EQ(result.Words, kMissing);
  EXPECT_EQ(result.ExitCode, 1);
}

TEST_F(Cvt2CsvOptions, DashWritesTheCsvToStandardOutput) {
  TConsoleRun result = RunWithErrors({"in.cvt", "-", ","});
  EXPECT_EQ(result.Stdout, "Title,Year\r\nAlpha\\, the first,1999\r\nBe\\;ta\\n,\r\n");
  EXPECT_EQ(result.Words, kConverted);
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_FALSE(fs::exists(Dir_ / "-"));

  result = RunWithErrors({"--quiet", "missing.cvt", "-"});
  EXPECT_EQ(result.Stdout, "");
  EXPECT_EQ(result.Words, kMissing);
}

TEST_F(Cvt2CsvOptions, HelpVersionAndUnknownOptions) {
  // The help is data: on POSIX on standard output alone, without the banner;
  // on Windows after the banner and the usage texts, as it always was.
  TConsoleRun help = Run({"--help"});
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_EQ(help.Stderr, "");
  const std::string helpText = help.Stdout.substr(kWindows ? kBanner.size() : 0);
  if (kWindows) {
    EXPECT_EQ(help.Stdout.substr(0, kBanner.size() + kUsage.size()), kBanner + kUsage);
  } else {
    EXPECT_EQ(help.Stdout.substr(0, 7), "Usage: ");
    EXPECT_NE(help.Stdout.find("$'\\t'"), std::string::npos);
    EXPECT_NE(help.Stdout.find("Exit codes:"), std::string::npos);
    EXPECT_NE(help.Stdout.find("man cvt2csv"), std::string::npos);
  }
  for (const char* option :
       {"--csv", "--charset=NAME", "--no-header", "--info", "--quiet", "--help", "--version"}) {
    EXPECT_NE(help.Stdout.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(Run({"-h"}).Stdout, help.Stdout);
  if (kWindows) {
    EXPECT_EQ(Run({"/?"}).Stdout, help.Stdout);
  }
  TConsoleRun version = Run({"--version"});
  EXPECT_EQ(version.Stdout, "cvt2csv " CVT2CSV_VERSION "\r\n");
  EXPECT_EQ(version.Stderr, "");
  EXPECT_EQ(version.ExitCode, 0);

  // A mistyped option is a refusal: words, with the help after them.
  TConsoleRun unknown = Run({"--bogus", "in.cvt", "out.csv"});
  EXPECT_EQ(unknown.ExitCode, 2);
  EXPECT_EQ(unknown.Words, kBanner + "Unknown option: --bogus\r\n" + helpText);
  EXPECT_FALSE(fs::exists(Dir_ / "out.csv"));
}

}  // namespace

namespace {

// What people type from other tools' habits: what they meant, or a line that
// says what to type, and nothing written where refused.
TEST_F(Cvt2CsvOptions, ArgumentLinesFromOtherToolsHabits) {
  const struct {
    std::vector<std::string> Args;
    int ExitCode;
    std::string FirstLine;  // After the banner.
  } cases[] = {
      {{"in.cvt", "out.csv", "--csv"}, 2, "--csv is an option: options go before the input name."},
      {{"in.cvt", "out.csv", ";", "--quiet"},
       2,
       "--quiet is an option: options go before the input name."},
      {{"-q", "in.cvt", "out.csv"}, 2, "Unknown option: -q; did you mean --quiet?"},
      {{"--cvs", "in.cvt", "out.csv"}, 2, "Unknown option: --cvs; did you mean --csv?"},
      {{"--charset", "CP1252", "in.cvt", "out.csv"}, 0, "Conversion complete."},
      {{"--charset", "--csv", "in.cvt", "out.csv"},
       2,
       "--charset needs a code page name: --charset=NAME or --charset NAME."},
      {{"in.cvt", "out.csv", "-"}, 0, "Conversion complete."},
  };
  for (const auto& c : cases) {
    fs::remove(Dir_ / "out.csv");
    TConsoleRun result = Run(c.Args);
    EXPECT_EQ(result.ExitCode, c.ExitCode) << c.Args[0];
    const std::string after = result.Words.substr(std::min(kBanner.size(), result.Words.size()));
    EXPECT_EQ(after.substr(0, after.find("\r\n")), c.FirstLine) << c.Args[0];
    EXPECT_EQ(fs::exists(Dir_ / "out.csv"), c.ExitCode == 0) << c.Args[0];
  }
}

}  // namespace

namespace {

// No catalog writes to the terminal: names and values shown in the
// program's lines are in UTF-8 from the catalog's page, their control
// characters and bytes without a character shown as escapes; --info cuts
// nothing, so that scripts read the whole names.
TEST_F(Cvt2CsvOptions, CatalogTextIsShownSafely) {
  const std::string longName(100000, 'n');
  WriteFile(Dir_ / "hostile.cvt", BuildFile({"Films\x1b]0;owned\x07\r\nConversion complete.",
                                             {{"Ti\xE9tle", 0}, {longName, 0}, {"No\x1b[2Jtes", 0}},
                                             {{"a", "b", "c\xAA"}}}));
  TConsoleRun info = Run({"--quiet", "--info", "hostile.cvt"});
  // Redirected, the Windows program writes the catalog's bytes as they are.
  const std::string e = kWindows ? "\xE9" : "\xC3\xA9";
  EXPECT_EQ(info.Console,
            "Table: Films\\x1B]0;owned\\x07\\x0D\\x0AConversion complete.\r\n"
            "Records: 1\r\nFields: 3\r\n1: Ti" +
                e + "tle (STRING)\r\n2: " + longName +
                " (STRING)\r\n3: No\\x1B[2Jtes (STRING)\r\n" + "Code page: CP1252 (" +
                (kWindows ? "the system's" : "found from the text") + ")\r\n");
  EXPECT_EQ(info.ExitCode, 0);
  // A page without a character for a byte of a name shows it escaped, and
  // a failure names the field as safely.
  TConsoleRun greek = Run({"--quiet", "--charset=CP1253", "hostile.cvt", "out.csv"});
  EXPECT_EQ(greek.Words,
            "Database conversion error: Record 1, field No\\x1B[2Jtes: byte 0xAA cannot be "
            "converted from CP1253\r\n");
  EXPECT_EQ(greek.ExitCode, 1);
}

}  // namespace

namespace {

// --charset names the catalog's page; one typed as the encoding wanted out
// fails on the first byte beyond ASCII, and a second line says so.
TEST_F(Cvt2CsvOptions, ACharsetNamedForTheOutputIsExplained) {
  if (kWindows) GTEST_SKIP() << "the Windows program's pages are CP and WINDOWS- numbers";
  for (const char* page : {"--charset=utf8", "--charset=UTF-8"}) {
    TConsoleRun result = Run({"--quiet", page, "tricky.cvt", "out.csv"});
    EXPECT_EQ(result.Words,
              "Database conversion error: Record 1, field Title: byte 0xE9 cannot be converted "
              "from " +
                  std::string(page).substr(10) +
                  "\r\n--charset names the code page the catalog's bytes are in (CP1252 in the "
                  "catalog application), not the encoding wanted out: the output is UTF-8 with "
                  "any --charset.\r\n")
        << page;
    EXPECT_EQ(result.ExitCode, 1);
  }
}

// A page that cannot convert the catalog's first byte beyond ASCII is
// likely the wrong one; a failure further on is told alone.
TEST_F(Cvt2CsvOptions, APageThatFailsAtTheFirstByteBeyondAsciiIsQuestioned) {
  WriteFile(Dir_ / "greek.cvt", BuildFile({"T", {{"Title", 0}}, {{"plain"}, {"\xAA"}}}));
  TConsoleRun first = Run({"--quiet", "--charset=CP1253", "greek.cvt", "out.csv"});
  EXPECT_EQ(first.Words,
            "Database conversion error: Record 2, field Title: byte 0xAA cannot be converted "
            "from CP1253\r\n--charset names the code page the catalog's bytes are in (CP1252 in "
            "the catalog application): the catalog's first byte beyond ASCII has no character "
            "in CP1253, so its bytes may be in another page.\r\n");
  EXPECT_EQ(first.ExitCode, 1);
  WriteFile(Dir_ / "later.cvt", BuildFile({"T", {{"Title", 0}}, {{"\xE9t\xE9"}, {"\xAA"}}}));
  TConsoleRun later = Run({"--quiet", "--charset=CP1253", "later.cvt", "out.csv"});
  EXPECT_EQ(later.Words,
            "Database conversion error: Record 2, field Title: byte 0xAA cannot be converted "
            "from CP1253\r\n");
}

}  // namespace

namespace {

// On POSIX standard output carries only what a script reads, and every other
// line goes to standard error, whatever the run.
TEST_F(Cvt2CsvOptions, ScriptsReadDataOnStandardOutputAndWordsOnStandardError) {
  if (kWindows) GTEST_SKIP() << "the Windows console keeps its lines on standard output";
  WriteFile(Dir_ / "cut.cvt",
            ReadFile(Dir_ / "in.cvt").substr(0, ReadFile(Dir_ / "in.cvt").size() - 3));
  const struct {
    std::vector<std::string> Args;
    bool DataOut;           // Something on standard output.
    bool WordsOut;          // Something on standard error.
    const char* LastWords;  // The last line on standard error, or null.
  } cases[] = {
      {{"in.cvt", "out.csv"}, false, true, "2 records went into out.csv."},
      {{"--quiet", "in.cvt", "out.csv"}, false, false, nullptr},
      {{"missing.cvt", "out.csv"},
       false,
       true,
       "missing.cvt does not exist: check its name and folder."},
      {{"--quiet", "missing.cvt", "out.csv"},
       false,
       true,
       "missing.cvt does not exist: check its name and folder."},
      {{"--info", "in.cvt"}, true, true, ""},
      {{"--quiet", "--info", "in.cvt"}, true, false, nullptr},
      {{"--help"}, true, false, nullptr},
      {{"--version"}, true, false, nullptr},
      {{"in.cvt", "-"}, true, true, "2 records went into standard output."},
      {{"--quiet", "in.cvt", "-"}, true, false, nullptr},
      {{"--recover", "--quiet", "cut.cvt", "out.csv"}, false, true, nullptr},
      {{"in.cvt"}, false, true, "cvt2csv catalog.cvt catalog.csv ';'"},
  };
  for (const auto& c : cases) {
    const std::string line = c.Args[0] + " " + c.Args.back();
    platform::testing::TRunResult result = RunAsItIs(c.Args);
    EXPECT_EQ(!result.Stdout.empty(), c.DataOut) << line;
    EXPECT_EQ(!result.Stderr.empty(), c.WordsOut) << line << ": " << result.Stderr;
    if (c.LastWords != nullptr && !result.Stderr.empty()) {
      const std::string words = result.Stderr.substr(0, result.Stderr.size() - 1);
      EXPECT_EQ(words.substr(words.rfind('\n') + 1), c.LastWords) << line;
    }
  }
}

// A reason names the file it concerns, as safely as the catalog's own text.
TEST_F(Cvt2CsvOptions, AReasonNamesTheFileSafely) {
  TConsoleRun result = Run({"--quiet", "in\x1b[2J.cvt", "out.csv"});
  EXPECT_EQ(
      result.Words,
      "Cannot load database.\r\nin\\x1B[2J.cvt does not exist: check its name and folder.\r\n");
}

}  // namespace
