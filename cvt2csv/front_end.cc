#include "cvt2csv/front_end.h"

#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "cvt2csv/console.h"
#include "cvt2csv/dropped_catalogs.h"
#include "cvt2csv/options.h"
#include "cvt2csv/outcomes.h"
#include "cvt2csv/progress_line.h"
#include "cvt2csv/save.h"
#include "platform/charset.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/process.h"
#include "qrl2/qrl2.h"
#include "qrl2/value_place.h"
#include "util/progress.h"
#include "util/shown_text.h"

namespace cvt2csv {
namespace {

void PrintUsage(const TConsole& console) {
  console.Line("Please specify input and output filename.");
  console.Line("You can also specify a separator character");
  console.Line("(if none is specified, \";\" will be used)");
  console.Line("");
  console.Line("e.g.:");
  console.Line("cvt2csv.exe catalog.cvt catalog.csv ;");
}

void PrintOptions(const TConsole& console) {
  console.Line("");
  console.Line("cvt2csv [options] input output [separator]");
  console.Line("Options, before the input name:");
  console.Line(
      "  --csv           RFC 4180 CSV for spreadsheets; the separator is \",\" unless given");
  console.Line("  --xlsx          an Excel workbook, every value exact; names and values are");
  console.Write("                  converted from ");
  console.Write(kCatalogCodePage);
  console.Line(" unless --charset names another page");
  console.Line("  --sqlite        an SQLite database: a STRICT table, numbers typed where exact;");
  console.Line("                  an existing file is replaced whole, never changed");
  console.Write("  --charset=NAME  convert names and values from code page NAME (e.g. ");
  console.Write(kCatalogCodePage);
  console.Line(") to UTF-8;");
  console.Line("                  also --charset NAME");
  console.Line("  --bom           begin the UTF-8 CSV with a byte-order mark, for Excel");
  console.Line("  --no-header     leave out the line of field names");
  console.Line("  --info          show the table name, record count and fields; write no file");
  console.Line("  --recover       write the records of a damaged catalog that can still be read");
  console.Line("  --quiet         print nothing but failures");
  console.Line("  --help, -h      show this text");
  console.Line("  --version       show the version");
  console.Line("  --              end of options: every later argument is a name");
  console.Line("Options after the input name are refused, so that none is taken for a separator.");
  console.Line("An output name of - writes the CSV to standard output.");
}

// Why a separator cannot be used, or empty when it can. Each dialect refuses
// the bytes that it writes itself, since they could not be told apart.
std::string_view SeparatorRefusal(char separator, const TOptions& options) {
  if (options.Csv) {
    if (separator == '"' || separator == '\r' || separator == '\n') {
      return "The separator cannot be a double quote, CR or LF.";
    }
  } else if (separator == '\\' || separator == 'n' || separator == '\r' || separator == '\n') {
    return "The separator cannot be a backslash, the letter n, CR or LF.";
  }
  // A byte of 128 or more would stand inside the UTF-8 form of a letter.
  if (!options.Charset.empty() && static_cast<unsigned char>(separator) >= 0x80) {
    return "With --charset the separator must be an ASCII character.";
  }
  return {};
}

// Whether the output named is standard output ("-"), and whether the CSV
// goes there, the program's own lines then going to standard error.
bool DashOutput(const TOptions& options) {
  return !options.Info && options.NameCount >= 2 && options.Names[1] == "-";
}
bool CsvToStandardOutput(const TOptions& options) {
  return DashOutput(options) && !options.Xlsx && !options.Sqlite;
}

// The output that the option named `option` picks.
const qrl2::TOutputKind& OutputOf(std::string_view option) {
  for (const qrl2::TOutputKind& kind : qrl2::OutputKinds()) {
    if (kind.Option != nullptr && option == kind.Option) return kind;
  }
  return qrl2::DefaultOutput();
}

// Why the options asked for cannot go together, or empty when they can.
std::string_view ChoiceRefusal(const TOptions& options, bool dashOutput) {
  if (options.Info) return {};
  if (options.Xlsx && !OutputOf("--xlsx").Built) {
    return "This cvt2csv was built without workbook output.";
  }
  if (options.Xlsx && options.Csv) return "--xlsx and --csv cannot be used together.";
  if (options.Xlsx && dashOutput) return "A workbook cannot be written to standard output.";
  if (options.Bom && options.Xlsx) return "--bom is for a CSV file, not a workbook.";
  if (options.Sqlite && !OutputOf("--sqlite").Built) {
    return "This cvt2csv was built without SQLite output.";
  }
  if (options.Sqlite && (options.Csv || options.Xlsx)) {
    return options.Csv ? "--sqlite and --csv cannot be used together."
                       : "--sqlite and --xlsx cannot be used together.";
  }
  if (options.Sqlite && dashOutput) return "A database cannot be written to standard output.";
  if (options.Bom && options.Sqlite) return "--bom is for a CSV file, not a database.";
  if (options.Bom && options.Charset.empty()) {
    return "--bom needs --charset: only then is the CSV in UTF-8.";
  }
  return {};
}

// Why the output may not be written, or empty when it may: a catalog is
// never replaced, neither the input itself (under any name) nor another.
std::string_view OutputRefusal(const std::string& input, const std::string& output) {
  if (platform::SameFile(input, output)) {
    return "The output file is the catalog being read: choose another output name.";
  }
  if (qrl2::TQrl2::LooksLikeCatalog(output)) {
    return "The output file is a catalog: choose another output name.";
  }
  return {};
}

// Prints the table's name, record count and fields.
void PrintInfo(qrl2::TQrl2& table, platform::TCharset* charset, const TConsole& console) {
  // Scripts read the names: none is cut, and each is shown safely.
  auto text = [&](std::string_view bytes) { return util::ShownText(bytes, charset, util::kWhole); };
  console.Write("Table: ");
  console.Line(text(table.TableName()));
  console.Line("Records: " + std::to_string(table.Records().Count()));
  PrintZeroTail(table, console);
  console.Line("Fields: " + std::to_string(table.FieldNames().Count()));
  for (int32_t i = 0; i < table.FieldNames().Count(); ++i) {
    const std::string number = std::to_string(i + 1);
    console.Write(number + ": ");
    console.Write(text(table.FieldNames().View(i)));
    console.Line(" (" + table.FieldTypes().Get(i) + ")");
  }
}

// One run's work, settled from the command line before anything is read.
struct TConversion {
  std::string Input;
  bool Info = false;
  bool Recover = false;
  std::unique_ptr<platform::TCharset> Charset;  // Null: bytes as they are.
  TSave Save;
};

// Settles what the options ask for into `conversion`; returns why they
// cannot be followed, or empty when they can.
std::string Settle(const TOptions& options, TConversion& conversion) {
  const std::string_view* names = options.Names;
  const size_t count = options.NameCount;
  const std::string_view choiceRefusal = ChoiceRefusal(options, DashOutput(options));
  if (!choiceRefusal.empty()) return std::string(choiceRefusal);
  conversion.Input = std::string(names[0]);
  conversion.Info = options.Info;
  conversion.Recover = options.Recover;
  TSave& save = conversion.Save;
  save.Kind = options.Info     ? &qrl2::DefaultOutput()
              : options.Xlsx   ? &OutputOf("--xlsx")
              : options.Sqlite ? &OutputOf("--sqlite")
                               : &qrl2::DefaultOutput();
  if (!options.Info) save.Target.Name = std::string(names[1]);
  save.Target.StandardOutput = CsvToStandardOutput(options);
  save.Quiet = options.Quiet;

  // An output of Unicode text converts from the catalogs' own page unless
  // another is named.
  const std::string_view charsetName =
      options.Charset.empty() && save.Kind->Unicode ? kCatalogCodePage : options.Charset;
  if (!charsetName.empty()) {
    conversion.Charset = platform::TCharset::Open(std::string(charsetName));
    if (!conversion.Charset) return "Unknown character set: " + std::string(charsetName);
  }
  qrl2::TOutputSettings& settings = save.Settings;
  settings.Input = conversion.Input;
  settings.Producer = kProducer;
  settings.Rfc4180 = options.Csv;
  settings.Header = options.Header;
  settings.Charset = conversion.Charset.get();
  settings.Bom = options.Bom;

  char separatorByte = qrl2::SeparatorFor(options.Csv);
  const bool oneByte = count <= 2 || platform::SeparatorByte(names[2], separatorByte);
  settings.Separator = std::string(1, separatorByte);
  // A workbook and a database have no separator: the argument is ignored then.
  const bool separated = !options.Info && !options.Xlsx && !options.Sqlite;
  std::string_view refusal = separated ? SeparatorRefusal(separatorByte, options) : "";
  if (refusal.empty() && separated && !oneByte) {
    refusal = "The separator must be a character of one byte.";
  }
  if (refusal.empty() && !options.Info && !save.Target.StandardOutput) {
    refusal = OutputRefusal(conversion.Input, save.Target.Name);
  }
  return std::string(refusal);
}

// The option that the command line mistyped, or empty: an unknown option,
// or a first name that begins with "-" and names no file.
std::string_view UnknownOption(const TOptions& options) {
  if (!options.Unknown.empty() || options.Help || options.EndOfOptions) return options.Unknown;
  const std::string_view first = options.NameCount > 0 ? options.Names[0] : std::string_view();
  if (first.size() > 1 && first[0] == '-' && !platform::FileExists(std::string(first))) {
    return first;
  }
  return {};
}

// Loads the catalog and describes it or writes it as `conversion` says.
int RunConversion(TConversion& conversion, const TConsole& console) {
  // The CSV goes to a file: a closed console must not end the process. With
  // the CSV on standard output, a closed pipe ends it quietly, as filters do.
  const bool toStandardOutput = conversion.Save.Target.StandardOutput;
  if (!toStandardOutput) platform::IgnoreBrokenPipes();

  // Long work shows how far it has come where someone watches the console.
  util::TProgress progress;
  std::optional<TProgressLine> line;
  if (!conversion.Save.Quiet && !toStandardOutput && platform::ErrorStreamIsTerminal()) {
    line.emplace(progress, console);
  }
  qrl2::TQrl2 table;
  table.SetProgress(&progress);
  if (!Load(table, conversion.Input, console, conversion.Recover)) return kExitFailure;
  // Names and values are shown in Unicode, from the catalogs' own page
  // unless another is named: always on POSIX, whose consoles, pipes and
  // files take UTF-8, and in a Windows console window. The page is made
  // only where a line will show the catalog's text.
  std::unique_ptr<platform::TCharset> shown;
  platform::TCharset* consoleCharset = conversion.Charset.get();
  const bool showsText = conversion.Info || !table.Recovery().Damage.empty();
  if (consoleCharset == nullptr && showsText && (!platform::kWindows || console.TakesUtf8())) {
    shown = platform::TCharset::Open(kCatalogCodePage);
    consoleCharset = shown.get();
  }
  if (conversion.Info) {
    PrintInfo(table, consoleCharset, console);
    return PrintRecovery(table, consoleCharset, console);
  }
  conversion.Save.Shown = consoleCharset;
  TSaved saved;
  try {
    saved = Save(table, conversion.Save);
  } catch (const platform::TCharsetError& failure) {
    const qrl2::TOutputSettings& settings = conversion.Save.Settings;
    if (settings.Charset == nullptr || failure.FirstBeyondAscii() ||
        !FailsAtFirstBeyondAscii(table, settings.Header, *settings.Charset)) {
      throw;
    }
    throw platform::TCharsetError(failure.what(), failure.Page(), true);
  }
  return Report(table, saved, conversion.Save, console);
}

int Convert(int argc, const char* const* argv, TConsole& console) {
  const TOptions options = ParseOptions(argc, argv);
  if (options.Version) {
    console.Line(kProducer);
    return kExitSuccess;
  }
  if (CsvToStandardOutput(options)) console.UseErrorStream();
  if (!options.Quiet) PrintBanner(console);
  const std::string_view unknown = UnknownOption(options);
  if (options.Help || !unknown.empty()) {
    if (!options.Help) {
      console.Write("Unknown option: ");
      console.Write(unknown);
      const std::string_view meant = NearestOption(unknown);
      if (!meant.empty()) {
        console.Write("; did you mean ");
        console.Write(meant);
        console.Write("?");
      }
      console.Line("");
    }
    PrintUsage(console);
    PrintOptions(console);
    return options.Help ? kExitSuccess : kExitUsage;
  }
  if (!options.Misplaced.empty()) {
    console.Write(options.Misplaced);
    console.Line(" is an option: options go before the input name.");
    return kExitUsage;
  }
  if (options.NameCount < (options.Info ? 1u : 2u)) {
    PrintUsage(console);
    return kExitUsage;
  }
  TConversion conversion;
  const std::string refusal = Settle(options, conversion);
  if (!refusal.empty()) {
    console.Line(refusal);
    return kExitUsage;
  }
  return RunConversion(conversion, console);
}

// In a console window of its own, once the process is ready: every argument
// is a file dropped on the program, never an output to write.
int RunInWindow(int argc, const char* const* argv) {
  TConsole console;
  int code = 0;
  if (argc >= 2) {
    code = Guarded(console, [&] { return ConvertDropped(argc, argv, console); });
  } else {
    code = Guarded(console, [&] { return Convert(argc, argv, console); });
    console.Line("");
    console.Line("Catalog files dropped on this program become workbooks beside them.");
  }
  console.Line("Press Enter to close this window.");
  platform::WaitForEnter();
  return code;
}

}  // namespace

int Run(int argc, const char* const* argv) {
  platform::PrepareProcess();
  if (platform::HasOwnConsoleWindow()) return RunInWindow(argc, argv);
  TConsole console;
  return Guarded(console, [&] { return Convert(argc, argv, console); });
}

int RunInOwnWindow(int argc, const char* const* argv) {
  platform::PrepareProcess();
  return RunInWindow(argc, argv);
}

}  // namespace cvt2csv
