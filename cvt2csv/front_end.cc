#include "cvt2csv/front_end.h"

#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "qrl2/qrl2.h"

namespace cvt2csv {
namespace {

// Allocates nothing, so that running out of memory can still be reported.
void PrintLine(std::string_view text) {
  platform::WriteToConsole(text);
  platform::WriteToConsole("\r\n");
}

void PrintBanner() {
  PrintLine("CVT2CSV database converter.");
  PrintLine("Version 1.0.0, free software under the MIT License.");
  PrintLine("This program was made to easily convert Cinevault databases to CSV files,");
  PrintLine("but it can be used to convert any Quorlin file.");
  PrintLine("");
}

void PrintUsage() {
  PrintLine("Please specify input and output filename.");
  PrintLine("You can also specify a separator character");
  PrintLine("(if none is specified, \";\" will be used)");
  PrintLine("");
  PrintLine("e.g.:");
  PrintLine("cvt2csv.exe catalog.cvt catalog.csv ;");
}

// The escaping writes these itself, so as separators they could not be told apart.
bool IsRefusedSeparator(char c) { return c == '\\' || c == 'n' || c == '\r' || c == '\n'; }

int Convert(int argc, const char* const* argv) {
  PrintBanner();
  std::vector<std::string> args(argv + 1, argv + argc);
  // An empty argument ends the list: neither it nor anything after it is used.
  size_t count = 0;
  while (count < args.size() && !args[count].empty()) ++count;
  if (count < 2) {
    PrintUsage();
    return kUsage;
  }
  std::string separator = count > 2 ? args[2].substr(0, 1) : ";";
  if (IsRefusedSeparator(separator[0])) {
    PrintLine("The separator cannot be a backslash, the letter n, CR or LF.");
    return kUsage;
  }

  qrl2::TQrl2 table;
  if (!table.LoadFromFile(args[0])) {
    PrintLine("Cannot load database.");
    return kFailed;
  }
  table.SetSeparator(separator);
  if (!table.SaveToCSV(args[1])) {
    PrintLine("Cannot write CSV file.");
    return kFailed;
  }
  PrintLine("Conversion complete.");
  return kConverted;
}

const char* MessageOf(const std::exception& failure) {
  if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr ||
      dynamic_cast<const std::length_error*>(&failure) != nullptr) {
    return "Out of memory";
  }
  return failure.what();
}

}  // namespace

int Run(int argc, const char* const* argv) {
  try {
    return Convert(argc, argv);
  } catch (const std::exception& failure) {
    try {
      platform::WriteToConsole("Database conversion error: ");
      PrintLine(MessageOf(failure));
    } catch (const platform::TIoError&) {
      // The console itself fails: nothing more can be reported.
    }
    return kFailed;
  }
}

}  // namespace cvt2csv
