/*
 * Checks how ParseOptions sorts a command line into switches, a charset, names and reports of
 * unknown or misplaced options, and what NearestOption suggests for a mistyped one. The
 * ParseOptions tests go through Parse, which builds the argument array, and Names turns the
 * resulting range into strings that can be compared. Much of what is tested is order: options
 * count until the first name or "--".
 */
#include "cvt2csv/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cvt2csv {
namespace {

using TArgs = std::vector<std::string>;

// Takes the list by value, so putting the program name in front as argv[0] changes only this copy.
TOptions Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "cvt2csv");
  return ParseOptions(static_cast<int>(args.size()), args.data());
}

// Copies the range into strings, so that comparisons look at the text and not at pointers.
TArgs Names(const TOptions& o) { return TArgs(o.Names, o.Names + o.NameCount); }

TEST(ParseOptions, OptionsComeBeforeTheNames) {
  TOptions o = Parse({"--csv", "--charset=CP1252", "--no-header", "--quiet", "--bom", "--xlsx",
                      "in.cvt", "out.csv", "--info", "ignored"});
  EXPECT_TRUE(o.Csv);
  EXPECT_TRUE(o.Bom);
  EXPECT_TRUE(o.Xlsx);
  EXPECT_FALSE(o.Header);
  EXPECT_TRUE(o.Quiet);
  EXPECT_FALSE(o.Info);
  EXPECT_EQ(o.Charset, "CP1252");
  // "--info" comes after the first name, so it is a third name and Info stays false; "ignored"
  // would be a fourth and is dropped.
  EXPECT_EQ(Names(o), (TArgs{"in.cvt", "out.csv", "--info"}));
  EXPECT_EQ(o.Unknown, "");
}

TEST(ParseOptions, NamesMayLookLikeOptions) {
  EXPECT_EQ(Names(Parse({"--", "--csv", "out.csv"})), (TArgs{"--csv", "out.csv"}));
  EXPECT_EQ(Names(Parse({"-x.cvt", "-"})), (TArgs{"-x.cvt", "-"}));
  EXPECT_EQ(Names(Parse({"in.cvt", "out.csv", "-x"})), (TArgs{"in.cvt", "out.csv", "-x"}));
  EXPECT_FALSE(Parse({"--", "--csv"}).Csv);
}

TEST(ParseOptions, AnEmptyArgumentEndsTheList) {
  EXPECT_EQ(Names(Parse({"in.cvt", "", "out.csv"})), (TArgs{"in.cvt"}));
  EXPECT_EQ(Names(Parse({"--csv", "", "in.cvt", "out.csv"})), TArgs{});
}

TEST(ParseOptions, RemembersTheFirstUnknownOption) {
  // "--charset" is unknown here because "--other" cannot be its value, and "--CSV" because case
  // counts.
  for (const char* unknown : {"--bogus", "--charset=", "--charset", "--CSV"}) {
    EXPECT_EQ(Parse({unknown, "--other", "in.cvt", "out.csv"}).Unknown, unknown);
  }
}

TEST(ParseOptions, TellsAnOptionTypedAfterTheNames) {
  const struct {
    std::vector<const char*> Args;
    const char* Misplaced;
  } cases[] = {
      {{"in.cvt", "out.csv", "--csv"}, "--csv"},
      {{"in.cvt", "out.csv", ";", "--quiet"}, "--quiet"},
      {{"in.cvt", "--info"}, "--info"},
      {{"in.cvt", "out.csv", "--charset=CP1252"}, "--charset=CP1252"},
      {{"in.cvt", "out.csv", "-h"}, "-h"},
      {{"in.cvt", "out.csv", "-"}, ""},            // A separator.
      {{"in.cvt", "out.csv", "--"}, ""},           // A separator too.
      {{"in.cvt", "out.csv", "--cs"}, ""},         // No option: its first character separates.
      {{"--", "in.cvt", "out.csv", "--csv"}, ""},  // After "--" nothing is an option.
      {{"--csv", "in.cvt", "out.csv"}, ""},
  };
  // The ";" case shows that an option is noticed even beyond the third name.
  for (const auto& c : cases) EXPECT_EQ(Parse(c.Args).Misplaced, c.Misplaced) << c.Args.back();
}

TEST(ParseOptions, TakesTheCharsetAfterASpace) {
  TOptions o = Parse({"--charset", "UTF-8", "in.cvt", "out.csv"});
  EXPECT_EQ(o.Charset, "UTF-8");
  EXPECT_EQ(Names(o), (TArgs{"in.cvt", "out.csv"}));
  EXPECT_EQ(Parse({"--charset", "--csv", "in.cvt"}).Unknown, "--charset");
}

TEST(NearestOption, NamesTheOptionOneOrTwoSlipsAway) {
  EXPECT_EQ(NearestOption("--cvs"), "--csv");
  EXPECT_EQ(NearestOption("--recovr"), "--recover");
  // The part from "=" on is left out of the comparison.
  EXPECT_EQ(NearestOption("--charst=UTF-8"), "--charset");
  EXPECT_EQ(NearestOption("--noheader"), "--no-header");
  EXPECT_EQ(NearestOption("--frobnicate"), "");
  EXPECT_EQ(NearestOption("-q"), "--quiet");
  // A single letter stands for a long option that starts with it; "-c" gives --csv although
  // --charset starts the same.
  EXPECT_EQ(NearestOption("-c"), "--csv");
}

TEST(ParseOptions, HelpWhereEachSystemsUsersLookForIt) {
  for (const char* help : {"--help", "-h"}) {
    TOptions o = Parse({help, "in.cvt"});
    EXPECT_TRUE(o.Help) << help;
    EXPECT_EQ(Names(o), (TArgs{"in.cvt"})) << help;
  }
#ifdef _WIN32
  EXPECT_TRUE(Parse({"/?"}).Help);
#else
  EXPECT_FALSE(Parse({"/?"}).Help);  // A file name here.
#endif
  EXPECT_FALSE(Parse({"in.cvt", "-h"}).Help);
}

}  // namespace
}  // namespace cvt2csv
