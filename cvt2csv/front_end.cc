#include "cvt2csv/front_end.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "cvt2csv/code_page_choice.h"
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

// The program's name as a command line gives it on this system.
constexpr std::string_view kCommand = platform::kWindows ? "cvt2csv.exe" : "cvt2csv";

void PrintUsage(const TConsole& console) {
  console.Line("Please specify input and output filename.");
  console.Line("You can also specify a separator character");
  console.Line("(if none is specified, \";\" will be used)");
  console.Line("");
  console.Line("e.g.:");
  // A POSIX shell ends a command at a bare ";".
  console.Line(platform::kWindows ? "cvt2csv.exe catalog.cvt catalog.csv ;"
                                  : "cvt2csv catalog.cvt catalog.csv ';'");
}

// What a newcomer asks: how to call it, what it does, its options, a few
// examples, what its exit code says and where to read more.
void PrintHelp(const TConsole& console) {
  if (platform::kWindows) {
    PrintUsage(console);
    console.Line("");
  }
  console.Line("Usage: " + std::string(kCommand) + " [options] input output [separator]");
  console.Line("Writes the first table of a catalog database file as a CSV file, or as an");
  console.Line("Excel workbook or an SQLite database where this build has them.");
  console.Line("");
  console.Line("Options, before the input name:");
  for (const std::string& line : OptionHelpLines()) console.Line(line);
  console.Line("  --              end of options: every later argument is a name");
  console.Line("Options after the input name are refused, so that none is taken for a separator.");
  console.Line("An output name of - writes the CSV to standard output.");
  console.Line("");
  console.Line("Examples:");
  const std::string command = "  " + std::string(kCommand);
  if (platform::kWindows) {
    console.Line(command + " catalog.cvt catalog.csv ;");
    console.Line(command + " --csv --bom catalog.cvt catalog.csv");
    console.Line(command + " --csv --charset=CP1251 catalog.cvt catalog.csv");
    console.Line(command + " --info catalog.cvt");
  } else {
    console.Line(command + " catalog.cvt catalog.csv ';'");
    console.Line(command + " --csv --bom catalog.cvt catalog.csv");
    console.Line(command + " --csv --charset=CP1251 catalog.cvt catalog.csv");
    console.Line(command + " catalog.cvt - $'\\t' | cut -f 1");
  }
  console.Line("");
  console.Line("Exit codes: 0 written; 1 failed; 2 the command line was refused; 3 written");
  console.Line("from a damaged catalog, some of whose records could not be read.");
  console.Line(platform::kWindows ? "More in README.txt, beside the program."
                                  : "More in the manual: man cvt2csv");
}

// Why a separator cannot be used, or empty when it can. Each dialect refuses
// the bytes that it writes itself, since they could not be told apart.
std::string_view SeparatorRefusal(char separator, const TOptions& options, bool converts) {
  if (options.Save.Settings.Rfc4180) {
    if (separator == '"' || separator == '\r' || separator == '\n') {
      return "The separator cannot be a double quote, CR or LF.";
    }
  } else if (separator == '\\' || separator == 'n' || separator == '\r' || separator == '\n') {
    return "The separator cannot be a backslash, the letter n, CR or LF.";
  }
  // A byte of 128 or more would stand inside the UTF-8 form of a letter.
  if (converts && static_cast<unsigned char>(separator) >= 0x80) {
    return "In a CSV of UTF-8 the separator must be an ASCII character.";
  }
  return {};
}

// Whether the output goes to standard output, the program's own lines then
// going to standard error; an output that cannot is refused.
bool ToStandardOutput(const TOptions& options) {
  return DashOutput(options) && options.Save.Kind->ToStandardOutput;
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

// Prints the table's name, record count, fields (their text through
// `charset`, as it is where null) and code page to `data`, and to `console`
// that its last records may be zeros.
void PrintInfo(qrl2::TQrl2& table, const TPageChoice& page, platform::TCharset* charset,
               const TConsole& data, const TConsole& console) {
  // Scripts read the names: none is cut, and each is shown safely.
  auto text = [&](std::string_view bytes) { return util::ShownText(bytes, charset, util::kWhole); };
  data.Write("Table: ");
  data.Line(text(table.TableName()));
  data.Line("Records: " + std::to_string(table.Records().Count()));
  PrintZeroTail(table, console);
  data.Line("Fields: " + std::to_string(table.FieldNames().Count()));
  for (int32_t i = 0; i < table.FieldNames().Count(); ++i) {
    const std::string number = std::to_string(i + 1);
    data.Write(number + ": ");
    data.Write(text(table.FieldNames().View(i)));
    data.Line(" (" + table.FieldTypes().Get(i) + ")");
  }
  if (page.Charset) data.Line(PageInfoLine(page));
}

// One run's work, settled from the command line before anything is read.
struct TConversion {
  std::string Input;
  bool Info = false;
  bool Recover = false;
  std::unique_ptr<platform::TCharset> Charset;  // Named by --charset; null: none named.
  std::string CharsetName;                      // As --charset named it.
  bool Converts = false;  // Whether the output converts text, found in its page unless named.
  bool Bytes = false;     // --charset=bytes: the catalog's bytes are shown and written.
  TSave Save;
};

// Settles what the options ask for into `conversion`; returns why they
// cannot be followed, or empty when they can.
std::string Settle(const TOptions& options, TConversion& conversion) {
  const std::string choiceRefusal = ChoiceRefusal(options);
  if (!choiceRefusal.empty()) return choiceRefusal;
  const std::string_view* names = options.Names;
  conversion.Input = std::string(names[0]);
  conversion.Info = options.Info;
  conversion.Recover = options.Recover;
  // The output the options picked, with what they set of it; --info writes none.
  TSave& save = conversion.Save;
  save = options.Save;
  if (options.Info) {
    save.Kind = &qrl2::DefaultOutput();
  } else {
    save.Target.Name = std::string(names[1]);
  }
  save.Target.StandardOutput = ToStandardOutput(options);
  // The Windows console keeps its one outcome line, which batch files read.
  save.Summary = !platform::kWindows;

  // An output of Unicode text, and the spreadsheet dialect of the CSV,
  // convert from the page named, or else from the one found in the text
  // once it is loaded; the plain dialect keeps the catalog's bytes.
  qrl2::TOutputSettings& settings = save.Settings;
  conversion.Bytes = options.Charset == kBytesCharset;
  if (conversion.Bytes && !options.Info && save.Kind->Unicode) {
    return "--charset=" + std::string(kBytesCharset) + " is for a CSV file: a " + save.Kind->Name +
           " holds Unicode text.";
  }
  if (conversion.Bytes && settings.Bom && !options.Info) {
    return "--bom begins a CSV of UTF-8: it cannot go with --charset=" +
           std::string(kBytesCharset) + ".";
  }
  if (!options.Charset.empty() && !conversion.Bytes) {
    conversion.Charset = platform::TCharset::Open(std::string(options.Charset));
    if (!conversion.Charset) return "Unknown character set: " + std::string(options.Charset);
    conversion.CharsetName = std::string(options.Charset);
  }
  conversion.Converts =
      !conversion.Bytes && (conversion.Charset || save.Kind->Unicode || settings.Rfc4180);
  settings.Input = conversion.Input;
  settings.Producer = kProducer;

  char separatorByte = qrl2::SeparatorFor(settings.Rfc4180);
  const bool oneByte = options.NameCount <= 2 || platform::SeparatorByte(names[2], separatorByte);
  settings.Separator = std::string(1, separatorByte);
  // Only the CSV has a separator: the argument is ignored otherwise.
  const bool separated = !options.Info && save.Kind == &qrl2::DefaultOutput();
  std::string_view refusal =
      separated ? SeparatorRefusal(separatorByte, options, conversion.Converts) : "";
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
  // Names and values are shown in Unicode, from the page named or found:
  // always on POSIX, whose consoles, pipes and files take UTF-8, and in a
  // Windows console window. The page is found only where an output converts
  // text or a line will show the catalog's.
  TPageChoice page;
  const bool showsText = conversion.Info || Rescued(table);
  const bool named = conversion.Charset != nullptr;
  if (named) {
    page.Charset = std::move(conversion.Charset);
    page.Name = conversion.CharsetName;
  } else if (!conversion.Bytes && (conversion.Converts || showsText)) {
    page = ChoosePage(table);
  }
  platform::TCharset* const shown =
      named || conversion.Converts || !platform::kWindows || console.TakesUtf8()
          ? page.Charset.get()
          : nullptr;
  const std::string unsure = conversion.Save.Quiet ? std::string() : UnsurePageLine(page);
  if (conversion.Info) {
    PrintInfo(table, page, shown, TConsole(TConsole::TStream::Output), console);
    const int code = std::max(PrintRecovery(table, shown, console), PrintUncounted(table, console));
    if (!unsure.empty()) console.Line(unsure);
    return code;
  }
  if (conversion.Converts) conversion.Save.Settings.Charset = page.Charset.get();
  conversion.Save.Shown = shown;
  // A stop once the output has its name no longer undoes anything.
  platform::EndWithOutcomeOnceWritten();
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
  const int code = Report(table, saved, conversion.Save, console);
  if (!unsure.empty()) console.Line(unsure);
  return code;
}

int Convert(int argc, const char* const* argv, TConsole& console) {
  const TOptions options = ParseOptions(argc, argv);
  const TConsole data(TConsole::TStream::Output);
  if (options.Version) {
    data.Line(kProducer);
    return kExitSuccess;
  }
  if (options.Help) {
    // The banner stays where the program has always shown it first.
    if (platform::kWindows && !options.Save.Quiet) PrintBanner(data);
    PrintHelp(data);
    return kExitSuccess;
  }
  if (ToStandardOutput(options)) console.UseErrorStream();
  if (!options.Save.Quiet) PrintBanner(console);
  const std::string_view unknown = UnknownOption(options);
  if (!unknown.empty()) {
    console.Write("Unknown option: ");
    console.Write(unknown);
    const std::string_view meant = NearestOption(unknown);
    if (!meant.empty()) {
      console.Write("; did you mean ");
      console.Write(meant);
      console.Write("?");
    }
    console.Line("");
    PrintHelp(console);
    return kExitUsage;
  }
  if (options.WithoutArgument != nullptr) {
    console.Line(MissingArgumentLine(*options.WithoutArgument));
    return kExitUsage;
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
  // The window shows standard output.
  TConsole console(TConsole::TStream::Output);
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
