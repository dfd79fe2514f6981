// The command line: long options before the input name, then the names.
// Every option is one row of one table, which the parser, the help, the
// hints and the refusals read; the options that pick an output are the
// output table's (qrl2::OutputKinds()).
#ifndef CVT2CSV_CVT2CSV_OPTIONS_H_
#define CVT2CSV_CVT2CSV_OPTIONS_H_

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cvt2csv/save.h"
#include "qrl2/output_table.h"
#include "util/span.h"

namespace cvt2csv {

// The code page the catalogs' application writes in Western Europe, which
// lines about --charset name as an example; the page converted from is found
// from the text (code_page_choice.h).
constexpr char kCatalogCodePage[] = "CP1252";
// The --charset that keeps the catalog's bytes as they are in a CSV file.
constexpr char kBytesCharset[] = "bytes";
// The extension of the catalogs' files, in lower case.
constexpr char kCatalogExtension[] = ".cvt";

struct TOptions;

// One option of the table.
struct TOption {
  const char* Name;   // As typed: "--csv".
  const char* Alias;  // Another spelling ("-h"), or null.
  // The argument it needs, as the help names it ("NAME"), or null for none;
  // given as "--opt=NAME" or as the next argument, unless that is empty,
  // begins with "--" or ends in the catalogs' extension.
  const char* Argument;
  const char* ArgumentIs;  // What the argument is, as in "--charset needs <a code page name>".
  const char* Help;        // One line; the help wraps it.
  // The outputs it shapes, by their qrl2::TOutputKind::Name; none: a run's,
  // whatever it writes. With another output it is refused.
  const char* Outputs[3];
  // Refused with another output as a second pick ("--xlsx and --csv cannot
  // be used together."), rather than as of no use there ("--bom is for a
  // CSV file, not a workbook.").
  bool Picks;
  const char* Needs;     // The option without which it is refused, or null.
  const char* NeedsWhy;  // Why, as in "--bom needs --charset: <why>."
  // Sets what it asks for; `argument` is empty for an option without one.
  // Allocates nothing.
  void (*Set)(TOptions& options, std::string_view argument);

  // The row with each of these added, as the table writes them.
  constexpr TOption Spelled(const char* alias) const {
    TOption row = *this;
    row.Alias = alias;
    return row;
  }
  constexpr TOption Taking(const char* argument, const char* is) const {
    TOption row = *this;
    row.Argument = argument;
    row.ArgumentIs = is;
    return row;
  }
  constexpr TOption For(const char* output) const {
    TOption row = *this;
    for (const char*& name : row.Outputs) {
      if (name == nullptr) {
        name = output;
        return row;
      }
    }
    throw std::length_error("an option for more outputs than TOption::Outputs holds");
  }
  constexpr TOption AsPick() const {
    TOption row = *this;
    row.Picks = true;
    return row;
  }
  constexpr TOption Needing(const char* option, const char* why) const {
    TOption row = *this;
    row.Needs = option;
    row.NeedsWhy = why;
    return row;
  }
};

// A row of the table: `name` does what `help` says, through `set`.
constexpr TOption OptionRow(const char* name, const char* help,
                            void (*set)(TOptions&, std::string_view)) {
  return {name, nullptr, nullptr, nullptr, help, {}, false, nullptr, nullptr, set};
}

// Every option, in the help's order. The row named null stands for the
// options that pick an output, one per row of qrl2::OutputKinds() that has
// an Option, in that table's order.
using TOptionTable = util::TSpan<TOption>;
TOptionTable Options();

// Views into the arguments; parsing allocates nothing, so that the banner comes
// first even when memory is short.
struct TOptions {
  // The output picked (its Kind; the default unless an option picks one)
  // and what the options set of its settings and conduct. Its names, its
  // page and its separator are settled from the rest.
  TSave Save;
  bool Info = false;     // Describe the table instead of converting it.
  bool Recover = false;  // Load the records a damaged catalog still holds.
  bool Help = false;
  bool Version = false;
  std::string_view Charset;  // Code page to convert from; empty for none.
  uint32_t Given = 0;        // Bit i: the i-th row of Options() was given.
  uint32_t Picked = 0;       // Bit i: the i-th row of qrl2::OutputKinds() was picked.
  // The first option that is not one of these, or the first that lacks
  // its argument; only the first of the two faults is kept.
  std::string_view Unknown;
  const TOption* WithoutArgument = nullptr;
  // The first argument after the input name that is one of these, unless "--" came first.
  std::string_view Misplaced;
  bool EndOfOptions = false;  // "--" ended the options.
  // Input, output and separator: the arguments after the options, up to the
  // first empty one, which ends the list; later ones are ignored.
  std::string_view Names[3];
  size_t NameCount = 0;

  // Whether `option`, a row of Options(), was given.
  bool Gave(const TOption& option) const;
};

// Options are the arguments that start with "--" before the input name, and
// -h (and /? on Windows) for help; "--" ends them (on POSIX wherever it
// stands, and it is then no name). An argument after the
// input name is never taken as an option, but one that is exactly an option
// is told in Misplaced. argv[0] is the program.
TOptions ParseOptions(int argc, const char* const* argv);

// The option that `unknown` was most likely meant to be: for a letter
// after one dash, the long option of that letter; else one one or two
// characters from it, before any "="; empty when none is that near.
std::string_view NearestOption(std::string_view unknown);

// The line that tells an option without its argument: "--charset needs a
// code page name: --charset=NAME or --charset NAME.".
std::string MissingArgumentLine(const TOption& option);

// Whether the output named is standard output ("-"): never with --info,
// which writes nothing.
bool DashOutput(const TOptions& options);

// Why the options given cannot go together, or empty when they can: an
// output this build lacks, two picks, an output that cannot go to standard
// output, an option for other outputs than the one picked, one without the
// option it needs. Nothing is refused with --info.
std::string ChoiceRefusal(const TOptions& options);

// The help's two columns, each option and what it does, wrapped within
// `width` characters; an output that this build lacks is left out.
constexpr size_t kHelpWidth = 80;
std::vector<std::string> OptionHelpLines(size_t width = kHelpWidth);

}  // namespace cvt2csv

#endif  // CVT2CSV_CVT2CSV_OPTIONS_H_
