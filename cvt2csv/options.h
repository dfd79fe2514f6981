// The command line: long options before the input name, then the names.
#ifndef CVT2CSV_CVT2CSV_OPTIONS_H_
#define CVT2CSV_CVT2CSV_OPTIONS_H_

#include <cstddef>
#include <string_view>

namespace cvt2csv {

// The code page in which the catalogs' application writes its text: what
// names and values convert from when no other is named.
constexpr char kCatalogCodePage[] = "CP1252";

// The long options and -h, as typed alone.
constexpr std::string_view kOptionNames[] = {"--csv",   "--xlsx",      "--sqlite", "--charset",
                                             "--bom",   "--no-header", "--info",   "--recover",
                                             "--quiet", "--help",      "-h",       "--version"};

// Views into the arguments; parsing allocates nothing, so that the banner comes
// first even when memory is short.
struct TOptions {
  bool Csv = false;     // RFC 4180 output.
  bool Xlsx = false;    // A workbook instead of a CSV file.
  bool Sqlite = false;  // An SQLite database instead of a CSV file.
  bool Bom = false;     // A UTF-8 byte-order mark before the CSV.
  bool Header = true;
  bool Info = false;     // Describe the table instead of converting it.
  bool Recover = false;  // Load the records a damaged catalog still holds.
  bool Quiet = false;    // No banner and no success line.
  bool Help = false;
  bool Version = false;
  std::string_view Charset;  // Code page to convert from; empty for none.
  std::string_view Unknown;  // The first option that is not one of these.
  // The first argument after the input name that is one of these, unless "--" came first.
  std::string_view Misplaced;
  bool EndOfOptions = false;  // "--" ended the options.
  // Input, output and separator: the arguments after the options, up to the
  // first empty one, which ends the list; later ones are ignored.
  std::string_view Names[3];
  size_t NameCount = 0;
};

// Options are the arguments that start with "--" before the input name, and
// -h (and /? on Windows) for help; "--" ends them; "--charset NAME" is
// "--charset=NAME". An argument after the input name is never taken as an
// option, but one that is exactly an option is told in Misplaced. argv[0]
// is the program.
TOptions ParseOptions(int argc, const char* const* argv);

// The option that `unknown` was most likely meant to be: for a letter
// after one dash, the long option of that letter; else one one or two
// characters from it, before any "="; empty when none is that near.
std::string_view NearestOption(std::string_view unknown);

}  // namespace cvt2csv

#endif  // CVT2CSV_CVT2CSV_OPTIONS_H_
