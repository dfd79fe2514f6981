#include "cvt2csv/options.h"

#include <algorithm>
#include <iterator>

#include "platform/system.h"

namespace cvt2csv {
namespace {

constexpr TOption kOptions[] = {
    OptionRow("--csv", "RFC 4180 CSV for spreadsheets, separated by \",\" unless given",
              [](TOptions& o, std::string_view) { o.Save.Settings.Rfc4180 = true; })
        .For("CSV")
        .AsPick(),
    OptionRow(nullptr, nullptr, nullptr),  // The outputs' options.
    OptionRow("--charset",
              "convert names and values to UTF-8 from code page NAME (e.g. CP1251) rather than "
              "from the one found in the text; bytes: keep the catalog's bytes in a CSV",
              [](TOptions& o, std::string_view page) { o.Charset = page; })
        .Taking("NAME", "a code page name"),
    OptionRow("--bom", "begin the UTF-8 CSV with a byte-order mark, for Excel",
              [](TOptions& o, std::string_view) { o.Save.Settings.Bom = true; })
        .For("CSV")
        .Needing("--csv", "only the spreadsheet dialect is in UTF-8"),
    OptionRow("--no-header", "leave out the line of field names",
              [](TOptions& o, std::string_view) { o.Save.Settings.Header = false; })
        .For("CSV")
        .For("workbook")
        .For("database"),
    OptionRow("--replace",
              "replace a table of the catalog's name in an existing database, or a file there "
              "that is not a database",
              [](TOptions& o, std::string_view) { o.Save.Settings.ReplaceTable = true; })
        .For("database"),
    OptionRow("--info", "show the table name, record count and fields; write no file",
              [](TOptions& o, std::string_view) { o.Info = true; }),
    OptionRow("--recover", "write the records of a damaged catalog that can still be read",
              [](TOptions& o, std::string_view) { o.Recover = true; }),
    OptionRow("--quiet", "print nothing but failures",
              [](TOptions& o, std::string_view) { o.Save.Quiet = true; }),
    OptionRow("--help", "show this text", [](TOptions& o, std::string_view) { o.Help = true; })
        .Spelled("-h"),
    OptionRow("--version", "show the version",
              [](TOptions& o, std::string_view) { o.Version = true; }),
};
static_assert(std::size(kOptions) <= 32, "TOptions::Given has a bit per row");

// One spelling the command line may give: an option of the table, or the
// option of an output.
struct TEntry {
  const TOption* Option = nullptr;
  size_t Row = 0;  // Of Options(), or of qrl2::OutputKinds() for an output.
  const qrl2::TOutputKind* Output = nullptr;
  std::string_view Name;
};

// Calls `visit(entry)` for each option and output option in the help's
// order, until it returns true; returns whether one did.
template <class TVisit>
bool AnyEntry(TVisit visit) {
  for (size_t row = 0; row < std::size(kOptions); ++row) {
    const TOption& option = kOptions[row];
    if (option.Name != nullptr) {
      if (visit(TEntry{&option, row, nullptr, option.Name})) return true;
      if (option.Alias != nullptr && visit(TEntry{&option, row, nullptr, option.Alias})) {
        return true;
      }
      continue;
    }
    size_t index = 0;
    for (const qrl2::TOutputKind& kind : qrl2::OutputKinds()) {
      if (kind.Option != nullptr && visit(TEntry{nullptr, index, &kind, kind.Option})) return true;
      ++index;
    }
  }
  return false;
}

const TOption* OptionNamed(std::string_view name) {
  for (const TOption& option : kOptions) {
    if (option.Name != nullptr && name == option.Name) return &option;
  }
  return nullptr;
}

// Whether `arg` is "--opt=ARG" for `option`; sets `argument` to ARG when it is.
bool InlineArgument(std::string_view arg, const TOption& option, std::string_view& argument) {
  const std::string_view name = option.Name;
  if (arg.size() <= name.size() || arg.substr(0, name.size()) != name || arg[name.size()] != '=') {
    return false;
  }
  argument = arg.substr(name.size() + 1);
  return true;
}

// What `arg` spells, with the argument it carries after "="; an entry
// without Option or Output when it spells none.
TEntry Spelled(std::string_view arg, std::string_view& argument) {
  TEntry found;
  AnyEntry([&](const TEntry& entry) {
    if (arg == entry.Name) {
      found = entry;
      return true;
    }
    if (entry.Option != nullptr && entry.Option->Argument != nullptr &&
        InlineArgument(arg, *entry.Option, argument)) {
      found = entry;
      return true;
    }
    return false;
  });
  return found;
}

// Whether the argument after an option that needs one is that argument: not
// when it is empty, another option or, by its extension, the catalog.
bool TakesAsArgument(std::string_view next) {
  if (next.empty() || next.substr(0, 2) == "--") return false;
  const size_t extension = std::size(kCatalogExtension) - 1;
  if (next.size() < extension) return true;
  const std::string_view end = next.substr(next.size() - extension);
  for (size_t i = 0; i < extension; ++i) {
    const char c = end[i] >= 'A' && end[i] <= 'Z' ? static_cast<char>(end[i] - 'A' + 'a') : end[i];
    if (c != kCatalogExtension[i]) return true;
  }
  return false;
}

// Where users of each system look for help first, beside the table's spellings.
bool SystemAsksForHelp(std::string_view arg) {
#ifdef _WIN32
  return arg == "/?";
#else
  (void)arg;
  return false;
#endif
}

// Whether `arg` is exactly one of the program's options, as a user may type
// one after the names by mistake; "--charset=" without a page is none.
bool IsOption(std::string_view arg) {
  std::string_view argument;
  const TEntry entry = Spelled(arg, argument);
  if (entry.Output != nullptr || SystemAsksForHelp(arg)) return true;
  return entry.Option != nullptr && (arg == entry.Name || !argument.empty());
}

// The number of single-character edits that turn `a` into `b`.
size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

bool AppliesTo(const TOption& option, const qrl2::TOutputKind& kind) {
  if (option.Outputs[0] == nullptr) return true;
  for (const char* name : option.Outputs) {
    if (name != nullptr && std::string_view(name) == kind.Name) return true;
  }
  return false;
}

// "a CSV or workbook file", of the outputs `option` shapes.
std::string OutputsOf(const TOption& option) {
  std::string text = "a ";
  for (const char* name : option.Outputs) {
    if (name == nullptr) continue;
    if (text.size() > 2) text += " or ";
    text += name;
  }
  return text + " file";
}

// Appends `text` to `lines` in words, each line within `width`, after the
// first line's `first` and, on later lines, as many spaces as `first` holds.
void Wrap(std::string_view first, std::string_view text, size_t width,
          std::vector<std::string>& lines) {
  std::string line(first);
  const size_t indent = first.size();
  bool empty = true;  // No word on the line yet.
  while (!text.empty()) {
    const size_t end = std::min(text.find(' '), text.size());
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (!empty && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.assign(indent, ' ');
      empty = true;
    }
    if (!empty) line += ' ';
    line += word;
    empty = false;
  }
  lines.push_back(line);
}

}  // namespace

TOptionTable Options() { return {std::begin(kOptions), std::end(kOptions)}; }

bool TOptions::Gave(const TOption& option) const {
  const auto row = static_cast<size_t>(&option - std::begin(kOptions));
  return row < std::size(kOptions) && (Given & (uint32_t{1} << row)) != 0;
}

std::string_view NearestOption(std::string_view unknown) {
  std::string_view nearest;
  // A letter after one dash, as other tools take options: the long option
  // of that letter.
  if (unknown.size() == 2 && unknown[0] == '-' && unknown[1] != '-') {
    AnyEntry([&](const TEntry& entry) {
      const std::string_view name = entry.Name;
      if (name.size() > 2 && name.substr(0, 2) == "--" && name[2] == unknown[1]) nearest = name;
      return !nearest.empty();
    });
    if (!nearest.empty()) return nearest;
  }
  const std::string_view name = unknown.substr(0, unknown.find('='));
  size_t best = 3;  // More edits than two is no typing slip.
  AnyEntry([&](const TEntry& entry) {
    const size_t distance = EditDistance(name, entry.Name);
    if (distance < best) {
      best = distance;
      nearest = entry.Name;
    }
    return false;
  });
  return nearest;
}

std::string MissingArgumentLine(const TOption& option) {
  const std::string name = option.Name;
  const std::string argument = option.Argument;
  return name + " needs " + option.ArgumentIs + ": " + name + "=" + argument + " or " + name + " " +
         argument + ".";
}

TOptions ParseOptions(int argc, const char* const* argv) {
  TOptions options;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") {
      ++i;
      options.EndOfOptions = true;
      break;
    }
    std::string_view argument;
    const TEntry entry = Spelled(arg, argument);
    if (SystemAsksForHelp(arg)) {
      options.Help = true;
    } else if (entry.Output != nullptr) {
      if (options.Picked == 0) options.Save.Kind = entry.Output;
      if (entry.Row < 32) options.Picked |= uint32_t{1} << entry.Row;
    } else if (entry.Option != nullptr) {
      const TOption& option = *entry.Option;
      if (option.Argument != nullptr && arg == option.Name && i + 1 < argc &&
          TakesAsArgument(argv[i + 1])) {
        argument = argv[++i];
      }
      if (option.Argument != nullptr && argument.empty()) {
        if (options.Unknown.empty() && options.WithoutArgument == nullptr) {
          options.WithoutArgument = &option;
        }
        continue;
      }
      option.Set(options, argument);
      options.Given |= uint32_t{1} << entry.Row;
    } else if (arg.substr(0, 2) != "--") {
      break;
    } else if (options.Unknown.empty() && options.WithoutArgument == nullptr) {
      options.Unknown = arg;
    }
  }
  for (; i < argc && argv[i][0] != '\0'; ++i) {
    // On POSIX "--" ends the options wherever it stands, as getopt takes it,
    // and is never a name; on Windows the names keep their places.
    if (!platform::kWindows && !options.EndOfOptions && std::string_view(argv[i]) == "--") {
      options.EndOfOptions = true;
      continue;
    }
    // An option typed after the names would be taken for a separator or
    // dropped: it is refused instead, unless "--" ended the options.
    if (options.NameCount > 0 && !options.EndOfOptions && options.Misplaced.empty() &&
        IsOption(argv[i])) {
      options.Misplaced = argv[i];
    }
    if (options.NameCount < 3) options.Names[options.NameCount++] = argv[i];
  }
  return options;
}

bool DashOutput(const TOptions& options) {
  return !options.Info && options.NameCount >= 2 && options.Names[1] == "-";
}

std::string ChoiceRefusal(const TOptions& options) {
  if (options.Info) return {};
  const qrl2::TOutputKind* picked = nullptr;
  size_t row = 0;
  for (const qrl2::TOutputKind& kind : qrl2::OutputKinds()) {
    if (row < 32 && (options.Picked & (uint32_t{1} << row)) != 0 && !kind.Built) {
      return std::string("This cvt2csv was built without ") + kind.Name + " output.";
    }
    ++row;
  }
  row = 0;
  for (const qrl2::TOutputKind& kind : qrl2::OutputKinds()) {
    if (row < 32 && (options.Picked & (uint32_t{1} << row)) != 0) {
      if (picked != nullptr) {
        return std::string(kind.Option) + " and " + picked->Option + " cannot be used together.";
      }
      picked = &kind;
    }
    ++row;
  }
  const qrl2::TOutputKind& kind = *options.Save.Kind;
  for (const TOption& option : kOptions) {
    if (option.Picks && options.Gave(option) && !AppliesTo(option, kind)) {
      return std::string(kind.Option) + " and " + option.Name + " cannot be used together.";
    }
  }
  if (DashOutput(options) && !kind.ToStandardOutput) {
    return std::string("A ") + kind.Name + " cannot be written to standard output.";
  }
  for (const TOption& option : kOptions) {
    if (!option.Picks && options.Gave(option) && !AppliesTo(option, kind)) {
      return std::string(option.Name) + " is for " + OutputsOf(option) + ", not a " + kind.Name +
             ".";
    }
  }
  for (const TOption& option : kOptions) {
    if (option.Needs == nullptr || !options.Gave(option)) continue;
    const TOption* needed = OptionNamed(option.Needs);
    if (needed != nullptr && !options.Gave(*needed)) {
      return std::string(option.Name) + " needs " + option.Needs + ": " + option.NeedsWhy + ".";
    }
  }
  return {};
}

std::vector<std::string> OptionHelpLines(size_t width) {
  constexpr size_t kNameColumn = 16;  // After two spaces; the help follows.
  std::vector<std::string> lines;
  AnyEntry([&](const TEntry& entry) {
    std::string name(entry.Name);
    std::string help;
    if (entry.Output != nullptr) {
      if (!entry.Output->Built) return false;
      help = entry.Output->Help;
    } else {
      const TOption& option = *entry.Option;
      if (entry.Name != option.Name) return false;  // Shown beside the name.
      help = option.Help;
      if (option.Argument != nullptr) {
        name += std::string("=") + option.Argument;
        help += std::string("; also ") + option.Name + " " + option.Argument;
      }
      if (option.Alias != nullptr) name += std::string(", ") + option.Alias;
    }
    name.resize(std::max(name.size() + 2, kNameColumn), ' ');
    Wrap("  " + name, help, width, lines);
    return false;
  });
  return lines;
}

}  // namespace cvt2csv
