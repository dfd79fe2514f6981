#include "cvt2csv/outcomes.h"

#include <new>
#include <stdexcept>
#include <string_view>

#include "util/thousands.h"

namespace cvt2csv {
namespace {

// A record as the user knows it: its number and its first field's value.
std::string RecordNamed(const qrl2::TQrl2& table, int32_t index, platform::TCharset* charset) {
  std::string named = "record " + util::Thousands(static_cast<uint64_t>(index) + 1);
  const qrl2::TKStringList* record = table.Records().Get(index);
  if (record == nullptr || record->Count() == 0) return named;
  std::string title(record->View(0));
  if (charset != nullptr) {
    std::string converted;
    size_t bad = 0;
    if (charset->ToUtf8(title, converted, bad)) title = converted;
  }
  return named + ", \"" + title + "\"";
}

}  // namespace

void PrintBanner(const TConsole& console) {
  console.Line("CVT2CSV database converter.");
  console.Line("Version " CVT2CSV_VERSION ", free software under the MIT License.");
  console.Line("This program was made to easily convert Cinevault databases to CSV files,");
  console.Line("but it can be used to convert any Quorlin file.");
  console.Line("");
}

bool Load(qrl2::TQrl2& table, const std::string& name, const TConsole& console, bool recover) {
  if (table.LoadFromFile(name, recover)) return true;
  PrintLoadFailure(table, console);
  return false;
}

void PrintLoadFailure(const qrl2::TQrl2& table, const TConsole& console) {
  console.Line("Cannot load database.");
  console.Line(qrl2::UserLineOf(table.Cause()));
}

int PrintRecovery(const qrl2::TQrl2& table, platform::TCharset* charset, const TConsole& console) {
  const qrl2::TRecovery& recovery = table.Recovery();
  if (recovery.Damage.empty()) return kExitSuccess;
  console.Line("Recovered " + util::Thousands(static_cast<uint64_t>(table.Records().Count())) +
               " of " + util::Thousands(static_cast<uint64_t>(recovery.Expected)) +
               " records; the catalog is damaged.");
  for (const qrl2::TDamagedStretch& stretch : recovery.Damage) {
    std::string line = stretch.LastBefore < 0
                           ? "Damaged before the first record"
                           : "Damaged after " + RecordNamed(table, stretch.LastBefore, charset);
    if (stretch.FirstAfter < 0) {
      line += "; nothing after it could be read";
    } else {
      line += "; reading again at " + RecordNamed(table, stretch.FirstAfter, charset);
    }
    line += " (bytes " + util::Thousands(static_cast<uint64_t>(stretch.From)) + " to " +
            util::Thousands(static_cast<uint64_t>(stretch.To)) + ").";
    console.Line(line);
  }
  return kExitRecovered;
}

const char* MessageOf(const std::exception& failure) {
  if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr ||
      dynamic_cast<const std::length_error*>(&failure) != nullptr) {
    return "Out of memory";
  }
  return failure.what();
}

}  // namespace cvt2csv
