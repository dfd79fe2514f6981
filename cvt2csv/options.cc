#include "cvt2csv/options.h"

#include <algorithm>
#include <vector>

namespace cvt2csv {
namespace {

// Where users of each system look for help first.
bool AsksForHelp(std::string_view arg) {
#ifdef _WIN32
  if (arg == "/?") return true;
#endif
  return arg == "-h" || arg == "--help";
}

// Whether `arg` is exactly one of the program's options, as a user may type
// one after the names by mistake.
bool IsOption(std::string_view arg) {
  for (std::string_view option : kOptionNames) {
    if (arg == option) return true;
  }
  return AsksForHelp(arg) || (arg.substr(0, 10) == "--charset=" && arg.size() > 10);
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

}  // namespace

std::string_view NearestOption(std::string_view unknown) {
  // A letter after one dash, as other tools take options: the long option
  // of that letter.
  if (unknown.size() == 2 && unknown[0] == '-' && unknown[1] != '-') {
    for (std::string_view option : kOptionNames) {
      if (option.size() > 2 && option.substr(0, 2) == "--" && option[2] == unknown[1]) {
        return option;
      }
    }
  }
  const std::string_view name = unknown.substr(0, unknown.find('='));
  std::string_view nearest;
  size_t best = 3;  // More edits than two is no typing slip.
  for (std::string_view option : kOptionNames) {
    const size_t distance = EditDistance(name, option);
    if (distance < best) {
      best = distance;
      nearest = option;
    }
  }
  return nearest;
}

TOptions ParseOptions(int argc, const char* const* argv) {
  TOptions options;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (AsksForHelp(arg)) {
      options.Help = true;
      continue;
    }
    if (arg.substr(0, 2) != "--") break;
    if (arg == "--") {
      ++i;
      options.EndOfOptions = true;
      break;
    }
    if (arg == "--csv") {
      options.Csv = true;
    } else if (arg == "--xlsx") {
      options.Xlsx = true;
    } else if (arg == "--sqlite") {
      options.Sqlite = true;
    } else if (arg == "--bom") {
      options.Bom = true;
    } else if (arg == "--no-header") {
      options.Header = false;
    } else if (arg == "--info") {
      options.Info = true;
    } else if (arg == "--recover") {
      options.Recover = true;
    } else if (arg == "--quiet") {
      options.Quiet = true;
    } else if (arg == "--version") {
      options.Version = true;
    } else if (arg.substr(0, 10) == "--charset=" && arg.size() > 10) {
      options.Charset = arg.substr(10);
    } else if (arg == "--charset" && i + 1 < argc && argv[i + 1][0] != '\0' &&
               std::string_view(argv[i + 1]).substr(0, 2) != "--") {
      options.Charset = argv[++i];
    } else if (options.Unknown.empty()) {
      options.Unknown = arg;
    }
  }
  for (; i < argc && argv[i][0] != '\0'; ++i) {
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

}  // namespace cvt2csv
