#include "cvt2csv/outcomes.h"

#include <new>
#include <stdexcept>
#include <string_view>

#include "platform/files.h"
#include "util/thousands.h"

namespace cvt2csv {
namespace {

// Why a catalog could not be loaded, in plain words, with what to do where
// there is something to do.
std::string_view LoadFailureReason(const qrl2::TQrl2& table, const std::string& name) {
  if (table.Cause() == qrl2::TErrorCause::CannotOpenInput) {
    switch (platform::WhyCannotOpen(name)) {
      case platform::TOpenFailure::NotFound:
        return "The file does not exist: check its name and folder.";
      case platform::TOpenFailure::Folder:
        return "The name is that of a folder, not of a catalog file.";
      case platform::TOpenFailure::AccessDenied:
        return "Access to the file is denied.";
      case platform::TOpenFailure::InUse:
        return "Another program has the file open: close the catalog application and try again.";
      case platform::TOpenFailure::Other:
        break;
    }
    return "The file cannot be opened.";
  }
  if (OnlyRecordsDamaged(table)) {
    return "The file ends early or is damaged: --recover writes the records that can still be "
           "read.";
  }
  switch (table.Cause()) {
    case qrl2::TErrorCause::NotACatalog:
      return "The file is not a catalog of this format.";
    case qrl2::TErrorCause::NoTables:
      return "The catalog holds no tables.";
    case qrl2::TErrorCause::FirstBlockNotTable:
      return "The first block of the catalog is not a table.";
    default:
      return "The file ends early or is damaged.";
  }
}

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
  PrintLoadFailure(table, name, console);
  return false;
}

bool OnlyRecordsDamaged(const qrl2::TQrl2& table) {
  return table.Cause() == qrl2::TErrorCause::RecordsCut ||
         table.Cause() == qrl2::TErrorCause::RecordBadLength;
}

void PrintLoadFailure(const qrl2::TQrl2& table, const std::string& name, const TConsole& console) {
  console.Line("Cannot load database.");
  console.Line(LoadFailureReason(table, name));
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

void PrintCannotWrite(const std::string& kind, const std::string& name, const TConsole& console) {
  console.Line("Cannot write " + kind + " file.");
  switch (platform::WhyCannotCreate(name)) {
    case platform::TCreateFailure::InUse:
      return console.Line("The file is open in another program: close it and try again.");
    case platform::TCreateFailure::FileRefused:
      return console.Line("The file may not be written: it is read-only or access is denied.");
    case platform::TCreateFailure::IsFolder:
      return console.Line("The name is that of a folder.");
    case platform::TCreateFailure::NoFolder:
      return console.Line("Its folder does not exist: check the output's name.");
    case platform::TCreateFailure::FolderRefused:
      return console.Line(
          "Its folder takes no new files: the output is written beside the file it replaces, "
          "under a temporary name, and then takes its name.");
    case platform::TCreateFailure::Other:
      return;
  }
}

const char* MessageOf(const std::exception& failure) {
  if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr ||
      dynamic_cast<const std::length_error*>(&failure) != nullptr) {
    return "Out of memory";
  }
  return failure.what();
}

}  // namespace cvt2csv
