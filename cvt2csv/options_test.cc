/*
 * Checks the command line's parsing, the refusals that follow from it, the guess at a mistyped
 * option, and the help. Most parsing tests turn arguments into a TOptions through Parse and
 * compare a one-line text from Outcome, so that a case is a row of arguments and the words
 * expected. The tests of the option and output tables walk Options() and OutputKinds() themselves,
 * so a new row is checked without a new case. Expectations that depend on what the build includes
 * ask a kind's Built first, and those that depend on the system ask platform::kWindows or _WIN32.
 */
#include "cvt2csv/options.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/system.h"

namespace cvt2csv {
namespace {

using TArgs = std::vector<std::string>;

// Puts a program name first, as main gets it, so that the cases hold only what is typed after it.
// No null pointer follows the last argument here, so the parser has to stop at the count.
TOptions Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "cvt2csv");
  return ParseOptions(static_cast<int>(args.size()), args.data());
}

// Copied into strings, so that comparisons are of the text and not of the pointers.
TArgs Names(const TOptions& o) { return TArgs(o.Names, o.Names + o.NameCount); }

// What a command line comes to, in one line: the first fault the front end
// tells, or the output and what is set of it, then "|" and the names.
std::string Outcome(const TOptions& o) {
  // This order does not settle which of two faults came first; the parser has to. For "--charset
  // --bogus in.cvt" the missing page name is expected, which comes out only if Unknown was left
  // empty.
  if (!o.Unknown.empty()) return "Unknown: " + std::string(o.Unknown);
  if (o.WithoutArgument != nullptr) return MissingArgumentLine(*o.WithoutArgument);
  if (!o.Misplaced.empty()) return "Misplaced: " + std::string(o.Misplaced);
  // Asked only once the arguments themselves parsed without a fault. An empty string means that
  // the combination is accepted.
  const std::string refusal = ChoiceRefusal(o);
  if (!refusal.empty()) return refusal;
  const qrl2::TOutputSettings& s = o.Save.Settings;
  // Kind is read without a check: a line that picks no output must still have one, and the cases
  // expect it to be "CSV".
  std::string line = o.Save.Kind->Name;
  if (s.Rfc4180) line += " rfc4180";
  if (s.Bom) line += " bom";
  if (!s.Header) line += " no-header";
  if (o.Save.Quiet) line += " quiet";
  if (o.Info) line += " info";
  if (o.Recover) line += " recover";
  if (o.Help) line += " help";
  if (o.Version) line += " version";
  if (!o.Charset.empty()) line += " charset=" + std::string(o.Charset);
  if (o.EndOfOptions) line += " --";
  line += " |";
  for (const std::string& name : Names(o)) line += " " + name;
  return line;
}

// Compares the text of the names, and gives null where no row has the name. Callers that read
// Built straight from the result must pass a name that is in the table.
const qrl2::TOutputKind* OutputNamed(std::string_view name) {
  for (const qrl2::TOutputKind& kind : qrl2::OutputKinds()) {
    if (name == kind.Name) return &kind;
  }
  return nullptr;
}

TEST(ParseOptions, EachCommandLineComesToItsSettingsOrItsRefusal) {
  const std::string noPage = "--charset needs a code page name: --charset=NAME or --charset NAME.";
  const struct {
    std::vector<const char*> Args;
    std::string Outcome;
    const char* Output;  // The output the case needs built, or null.
  } cases[] = {
      {{"--csv", "--charset=CP1252", "--no-header", "--quiet", "--bom", "--recover", "in.cvt",
        "out.csv"},
       "CSV rfc4180 bom no-header quiet recover charset=CP1252 | in.cvt out.csv",
       nullptr},
      {{"in.cvt", "out.csv", "x", "ignored"}, "CSV | in.cvt out.csv x", nullptr},
      // The page as the next argument, unless that is missing, empty or an option.
      {{"--charset", "UTF-8", "in.cvt", "out.csv"}, "CSV charset=UTF-8 | in.cvt out.csv", nullptr},
      {{"--charset", "--csv", "in.cvt", "out.csv"}, noPage, nullptr},
      {{"--charset=", "in.cvt", "out.csv"}, noPage, nullptr},
      {{"--charset", "", "in.cvt"}, noPage, nullptr},
      {{"--charset"}, noPage, nullptr},
      // The first fault is the one told.
      {{"--charset", "--bogus", "in.cvt"}, noPage, nullptr},
      {{"--bogus", "--charset", "--other", "in.cvt"}, "Unknown: --bogus", nullptr},
      {{"--CSV", "in.cvt", "out.csv"}, "Unknown: --CSV", nullptr},
      {{"--csv=yes", "in.cvt", "out.csv"}, "Unknown: --csv=yes", nullptr},
      // "--" ends the options; help before the names only.
      {{"--", "--csv", "out.csv"}, "CSV -- | --csv out.csv", nullptr},
      {{"-h", "in.cvt"}, "CSV help | in.cvt", nullptr},
      {{"--version"}, "CSV version |", nullptr},
      {{"-x.cvt", "-"}, "CSV | -x.cvt -", nullptr},
      {{"in.cvt", "-h"}, "Misplaced: -h", nullptr},
      {{"in.cvt", "out.csv", "--csv"}, "Misplaced: --csv", nullptr},
      {{"in.cvt", "out.csv", ";", "--quiet"}, "Misplaced: --quiet", nullptr},
      {{"in.cvt", "--info"}, "Misplaced: --info", nullptr},
      {{"in.cvt", "out.csv", "--sqlite"}, "Misplaced: --sqlite", nullptr},
      {{"in.cvt", "out.csv", "--charset=CP1252"}, "Misplaced: --charset=CP1252", nullptr},
      // Separators, however they look.
      {{"in.cvt", "out.csv", "--charset="}, "CSV | in.cvt out.csv --charset=", nullptr},
      // On POSIX "--" ends the options wherever it stands and is no name.
      {{"in.cvt", "out.csv", "--"},
       platform::kWindows ? "CSV | in.cvt out.csv --" : "CSV -- | in.cvt out.csv",
       nullptr},
      {{"in.cvt", "--", "out.csv"},
       platform::kWindows ? "CSV | in.cvt -- out.csv" : "CSV -- | in.cvt out.csv",
       nullptr},
      {{"in.cvt", "out.csv", "--cs"}, "CSV | in.cvt out.csv --cs", nullptr},
      {{"--", "in.cvt", "out.csv", "--csv"}, "CSV -- | in.cvt out.csv --csv", nullptr},
      // What goes together and what does not.
      {{"--xlsx", "--no-header", "in.cvt", "out.xlsx"},
       "workbook no-header | in.cvt out.xlsx",
       "workbook"},
      {{"--sqlite", "--charset=CP1253", "in.cvt", "out.db"},
       "database charset=CP1253 | in.cvt out.db",
       "database"},
      {{"--xlsx", "--csv", "in.cvt", "out.xlsx"},
       "--xlsx and --csv cannot be used together.",
       "workbook"},
      {{"--csv", "--sqlite", "in.cvt", "out.db"},
       "--sqlite and --csv cannot be used together.",
       "database"},
      {{"--xlsx", "in.cvt", "-"}, "A workbook cannot be written to standard output.", "workbook"},
      {{"--sqlite", "in.cvt", "-"}, "A database cannot be written to standard output.", "database"},
      {{"--bom", "--charset=CP1252", "--xlsx", "in.cvt", "out.xlsx"},
       "--bom is for a CSV file, not a workbook.",
       "workbook"},
      {{"--bom", "--sqlite", "in.cvt", "out.db"},
       "--bom is for a CSV file, not a database.",
       "database"},
      // A database has no header row to leave out.
      {{"--no-header", "--sqlite", "in.cvt", "out.db"},
       "database no-header | in.cvt out.db",
       "database"},
      {{"--bom", "in.cvt", "out.csv"},
       "--bom needs --csv: only the spreadsheet dialect is in UTF-8.",
       nullptr},
      {{"--csv", "in.cvt", "-"}, "CSV rfc4180 | in.cvt -", nullptr},
      // --info writes nothing, so nothing is refused.
      {{"--info", "--bom", "--xlsx", "in.cvt"}, "workbook bom info | in.cvt", nullptr},
  };
  // An output that is not built is refused for that reason, with another line than the case
  // expects, so its cases are skipped here. That refusal has its own test below.
  for (const auto& c : cases) {
    if (c.Output != nullptr && !OutputNamed(c.Output)->Built) continue;
    std::string line;
    for (const char* arg : c.Args) line += std::string(" ") + arg;
    EXPECT_EQ(Outcome(Parse(c.Args)), c.Outcome) << line;
  }
}

// Walks the table, so the expected line follows from each row: nothing for a built output, and for
// another its Name within the sentence. The second name is a plain "out", since "-" would bring in
// the refusal of standard output.
TEST(ParseOptions, TwoOutputsOrOneNotBuiltAreRefused) {
  for (const qrl2::TOutputKind& kind : qrl2::OutputKinds()) {
    if (kind.Option == nullptr) continue;
    const std::string refusal = ChoiceRefusal(Parse({kind.Option, "in.cvt", "out"}));
    EXPECT_EQ(
        refusal,
        kind.Built ? "" : std::string("This cvt2csv was built without ") + kind.Name + " output.");
  }
  const qrl2::TOutputKind* workbook = OutputNamed("workbook");
  const qrl2::TOutputKind* database = OutputNamed("database");
  // With either one missing from the build, the refusal could be about that instead of the pair.
  if (workbook->Built && database->Built) {
    EXPECT_EQ(ChoiceRefusal(Parse({"--sqlite", "--xlsx", "in.cvt", "out"})),
              "--sqlite and --xlsx cannot be used together.");
  }
}

// An empty argument stops the reading wherever it stands. In the second line it comes before the
// first name, so both file names after it are dropped and the list is empty.
TEST(ParseOptions, AnEmptyArgumentEndsTheList) {
  EXPECT_EQ(Names(Parse({"in.cvt", "", "out.csv"})), (TArgs{"in.cvt"}));
  EXPECT_EQ(Names(Parse({"--csv", "", "in.cvt", "out.csv"})), TArgs{});
}

// A value after "=" does not count against the match and is not part of the answer:
// "--charst=UTF-8" gives "--charset" alone. A single letter is matched too, and "-c", which begins
// both --csv and --charset, must give --csv. The outputs' own options are found whether or not
// they are built, as no case here asks Built.
TEST(NearestOption, NamesTheOptionOneOrTwoSlipsAway) {
  EXPECT_EQ(NearestOption("--cvs"), "--csv");
  EXPECT_EQ(NearestOption("--recovr"), "--recover");
  EXPECT_EQ(NearestOption("--charst=UTF-8"), "--charset");
  EXPECT_EQ(NearestOption("--noheader"), "--no-header");
  EXPECT_EQ(NearestOption("--xslx"), "--xlsx");
  EXPECT_EQ(NearestOption("--frobnicate"), "");
  EXPECT_EQ(NearestOption("-q"), "--quiet");
  EXPECT_EQ(NearestOption("-c"), "--csv");
  EXPECT_EQ(NearestOption("-s"), "--sqlite");
}

TEST(ParseOptions, HelpWhereEachSystemsUsersLookForIt) {
  for (const char* help : {"--help", "-h"}) {
    // Help does not end the parsing: the name after it is still collected.
    TOptions o = Parse({help, "in.cvt"});
    EXPECT_TRUE(o.Help) << help;
    EXPECT_EQ(Names(o), (TArgs{"in.cvt"})) << help;
  }
#ifdef _WIN32
  EXPECT_TRUE(Parse({"/?"}).Help);
  EXPECT_EQ(Parse({"in.cvt", "out.csv", "/?"}).Misplaced, "/?");
#else
  EXPECT_FALSE(Parse({"/?"}).Help);  // A file name here.
#endif
  // After the first name it is a misplaced option, as the table above expects, and must not set
  // Help as well.
  EXPECT_FALSE(Parse({"in.cvt", "-h"}).Help);
}

// A row that names an output, an option or a spelling the program does not
// have would go unnoticed until someone typed it.
TEST(Options, EveryRowNamesWhatExists) {
  // One set for names, aliases and the outputs' options, so that a spelling used in both tables is
  // caught too.
  std::set<std::string> spellings;
  auto spell = [&](const std::string& spelling) {
    EXPECT_TRUE(spellings.insert(spelling).second) << spelling << " twice";
  };
  for (const TOption& option : Options()) {
    // Rows without a name are allowed, so every loop over Options() has to test Name before making
    // a string of it.
    if (option.Name == nullptr) continue;
    EXPECT_EQ(std::string(option.Name).substr(0, 2), "--") << option.Name;
    spell(option.Name);
    if (option.Alias != nullptr) spell(option.Alias);
    // Both are set or both are null.
    EXPECT_EQ(option.Argument == nullptr, option.ArgumentIs == nullptr) << option.Name;
    EXPECT_NE(option.Help, nullptr) << option.Name;
    EXPECT_NE(option.Set, nullptr) << option.Name;
    for (const char* output : option.Outputs) {
      if (output != nullptr) {
        EXPECT_NE(OutputNamed(output), nullptr) << option.Name << output;
      }
    }
    // An option that picks an output must name it in the first place of Outputs.
    if (option.Picks) {
      EXPECT_NE(option.Outputs[0], nullptr) << option.Name;
    }
    if (option.Needs != nullptr) {
      bool exists = false;
      for (const TOption& other : Options()) {
        // Needs must be the other option's full Name, dashes included: an alias or an output's own
        // option is not found here.
        exists = exists || (other.Name != nullptr && std::string(other.Name) == option.Needs);
      }
      EXPECT_TRUE(exists) << option.Name << " needs " << option.Needs;
      EXPECT_NE(option.NeedsWhy, nullptr) << option.Name;
    }
  }
  size_t outputs = 0;
  for (const qrl2::TOutputKind& kind : qrl2::OutputKinds()) {
    // Counted before the rows without an option are passed over, since those take a bit as well.
    ++outputs;
    if (kind.Option == nullptr) continue;
    spell(kind.Option);
    EXPECT_NE(kind.Help, nullptr) << kind.Option;
  }
  EXPECT_LE(outputs, 32u);  // TOptions::Picked has a bit per output.
}

TEST(OptionHelpLines, EveryOptionOfThisBuildInTwoColumns) {
  const std::vector<std::string> lines = OptionHelpLines();
  auto starts = [&](const std::string& name) {
    for (const std::string& line : lines) {
      // The character after the name tells a whole name from the start of a longer one. For
      // "--csv", five characters after an indent of two, it is at index 7. A line that ends there
      // gives '\0', which matches nothing.
      const char after = line.size() > name.size() + 2 ? line[name.size() + 2] : '\0';
      if (line.compare(0, name.size() + 2, "  " + name) == 0 &&
          (after == ' ' || after == '=' || after == ',')) {
        return true;
      }
    }
    return false;
  };
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), kHelpWidth) << line;
    EXPECT_EQ(line.substr(0, 2), "  ") << line;
    // The help starts in the second column, on the option's line and after.
    EXPECT_EQ(line[17], ' ') << line;
    EXPECT_NE(line[18], ' ') << line;
    EXPECT_NE(line.back(), ' ') << line;
  }
  for (const TOption& option : Options()) {
    if (option.Name != nullptr) {
      EXPECT_TRUE(starts(option.Name)) << option.Name;
    }
  }
  for (const qrl2::TOutputKind& kind : qrl2::OutputKinds()) {
    if (kind.Option != nullptr) {
      // An output that is not built must be absent from the help, not merely marked there.
      EXPECT_EQ(starts(kind.Option), kind.Built) << kind.Option;
    }
  }
  // A word longer than the room is never cut.
  const std::vector<std::string> narrow = OptionHelpLines(30);
  // Dropping the 18 columns before the help and joining the lines with spaces restores the
  // sentence wherever it was broken, so the search does not depend on the breaks.
  std::string text;
  for (const std::string& line : narrow) text += line.substr(18) + " ";
  EXPECT_NE(text.find("begin the UTF-8 CSV with a byte-order mark, for Excel "), std::string::npos);
}

// A file that cannot be opened gives an empty string, which the assertions on the two texts turn
// into a failure. Binary mode keeps the bytes as they are.
std::string SourceFile(const std::string& name) {
  std::ifstream in(std::string(CVT2CSV_SOURCE_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each spelling of an option, as the README writes it in code ("`--csv`",
// "`--charset=NAME`") and as the manual page heads its paragraph (".B \-\-csv").
TEST(Options, EveryOptionIsInTheManualPageAndTheReadme) {
  const std::string readme = SourceFile("README.md");
  const std::string manual = SourceFile("packaging/cvt2csv.1");
  ASSERT_FALSE(readme.empty());
  ASSERT_FALSE(manual.empty());
  auto inReadme = [&](const std::string& spelling) {
    for (const char* after : {"`", "=", " "}) {
      if (readme.find("`" + spelling + after) != std::string::npos) return true;
    }
    return false;
  };
  auto inManual = [&](const std::string& spelling) {
    std::string roff;
    // The manual writes a hyphen as "\-", so "--csv" is looked for as "\-\-csv".
    for (char c : spelling) roff += c == '-' ? "\\-" : std::string(1, c);
    for (size_t at = manual.find(roff); at != std::string::npos; at = manual.find(roff, at + 1)) {
      // On the first line rfind gives npos, and adding 1 wraps it to 0, the start of the text.
      const size_t line = manual.rfind('\n', at) + 1;
      const char after = at + roff.size() < manual.size() ? manual[at + roff.size()] : '\n';
      // Rejects a match inside a longer option. "-h" is also found at the second hyphen of
      // "\-\-help", where the character before is "-" and the one after is "e". A backslash after
      // the match means that the name goes on with another hyphen.
      const bool whole = (at == 0 || manual[at - 1] != '-') &&
                         !std::isalnum(static_cast<unsigned char>(after)) && after != '\\';
      // Only the first two characters are compared, so lines that begin with .BR or .BI count as
      // well.
      if (whole && manual.compare(line, 2, ".B") == 0) return true;
    }
    return false;
  };
  std::vector<std::string> spellings;
  for (const TOption& option : Options()) {
    if (option.Name != nullptr) spellings.push_back(option.Name);
    if (option.Alias != nullptr) spellings.push_back(option.Alias);
  }
  // Built is not asked: the documents have to cover the options of every build.
  for (const qrl2::TOutputKind& kind : qrl2::OutputKinds()) {
    if (kind.Option != nullptr) spellings.push_back(kind.Option);
  }
  for (const std::string& spelling : spellings) {
    EXPECT_TRUE(inReadme(spelling)) << spelling << " is not in README.md";
    EXPECT_TRUE(inManual(spelling)) << spelling << " is not in packaging/cvt2csv.1";
  }
}

}  // namespace
}  // namespace cvt2csv
