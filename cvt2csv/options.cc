#include "cvt2csv/options.h"

namespace cvt2csv {
namespace {

// Where users of each system look for help first.
bool AsksForHelp(std::string_view arg) {
#ifdef _WIN32
  if (arg == "/?") return true;
#endif
  return arg == "-h" || arg == "--help";
}

}  // namespace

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
      break;
    }
    if (arg == "--csv") {
      options.Csv = true;
    } else if (arg == "--xlsx") {
      options.Xlsx = true;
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
    } else if (options.Unknown.empty()) {
      options.Unknown = arg;
    }
  }
  for (; i < argc && argv[i][0] != '\0' && options.NameCount < 3; ++i) {
    options.Names[options.NameCount++] = argv[i];
  }
  return options;
}

}  // namespace cvt2csv
