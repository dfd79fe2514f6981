/*
 * Ties each failure cause to its error code and texts, and turns failed file operations into a
 * line for the user. A platform failure enters through InputFailure or OutputFailure, which choose
 * a cause by whether the file was being read or written and keep the system code and file name in
 * a status. UserLineOf later makes the sentence from that status. The table is indexed by the
 * cause's numeric value, so its order must match the enumeration, which is checked at compile
 * time.
 */
#include "qrl2/error.h"

#include <cstddef>
#include <iterator>

#include "util/shown_text.h"

namespace qrl2 {
namespace {

using C = TErrorCause;

// The {} marks where UserLineOf puts the file's name. Only the first one in a text is replaced, so
// a text may hold at most one.
constexpr const char* kDamaged = "{} ends early or is damaged.";
// For the two causes that strike among the records. They share their numbered messages with
// EndOfFile and BadStringLength, so only the cause and this line tell them apart.
constexpr const char* kRescuable =
    "{} ends early or is damaged: --recover writes the records that can still be read.";
// Shared by all the input causes: the numbered message stays the same whatever the reason, and the
// reason shows only in the user's line.
constexpr const char* kCannotRead = "4-Unable to open file for reading";
constexpr const char* kCannotWrite = "1-Unable to open the file for writing";

// In the order of the enumeration, which the check below holds.
constexpr TCauseEntry kCauses[] = {
    {C::None, kNoError, "", "", false},
    {C::NotACatalog, kInvalidDatabase, "1-File's Signature must be QRL",
     "{} is not a catalog of this format.", false},
    {C::NoTables, kInvalidDatabase, "2-number of tables must be at least 1", "{} holds no tables.",
     false},
    {C::FirstBlockNotTable, kInvalidDatabase, "3-First Block must be a TABLE",
     "The first block of {} is not a table.", false},
    {C::EndOfFile, kInvalidDatabase, "5-Unexpected end of file", kDamaged, false},
    {C::BadStringLength, kInvalidDatabase, "6-Invalid string length", kDamaged, false},
    {C::RecordsCut, kInvalidDatabase, "5-Unexpected end of file", kRescuable, true},
    {C::RecordBadLength, kInvalidDatabase, "6-Invalid string length", kRescuable, true},
    {C::InputMissing, kCannotOpen, kCannotRead, "{} does not exist: check its name and folder.",
     false},
    {C::InputIsFolder, kCannotOpen, kCannotRead, "{} is a folder, not a catalog file.", false},
    {C::InputDenied, kCannotOpen, kCannotRead, "Access to {} is denied.", false},
    {C::InputInUse, kCannotOpen, kCannotRead,
     "Another program has {} open: close the catalog application and try again.", false},
    {C::CannotOpenInput, kCannotOpen, kCannotRead, "{} cannot be opened.", false},
    {C::OutputInUse, kCannotOpen, kCannotWrite,
     "{} is open in another program: close it and try again.", false},
    {C::OutputRefused, kCannotOpen, kCannotWrite,
     "{} may not be written: it is read-only or access is denied.", false},
    {C::OutputIsFolder, kCannotOpen, kCannotWrite, "{} is a folder.", false},
    {C::OutputNoFolder, kCannotOpen, kCannotWrite,
     "The folder of {} does not exist: check the output's name.", false},
    {C::OutputFolderRefused, kCannotOpen, kCannotWrite,
     "The folder of {} takes no new files: the output is first written there under a "
     "temporary name, and then takes its own.",
     false},
    {C::OutputExists, kCannotOpen, kCannotWrite, "{} exists already: it is left as it is.", false},
    {C::OutputNotRegular, kCannotOpen, kCannotWrite,
     "{} is a device, not a file: this output is written to a file.", false},
    {C::CannotCreateOutput, kCannotOpen, kCannotWrite, "", false},
    {C::OutputLocked, kCannotOpen, kCannotWrite,
     "{} is locked by another program: close it and try again.", false},
    {C::OutputJournalBeside, kCannotOpen, kCannotWrite,
     "SQLite would apply that journal of an earlier database to a new {}: move it away, or "
     "choose another output name.",
     false},
    {C::OutputNotDatabase, kCannotOpen, kCannotWrite,
     "{} is not an SQLite database and is left as it is: --replace replaces it whole.", false},
    {C::TableExists, kCannotOpen, kCannotWrite,
     "{} is left as it is: --replace replaces that table, and its rows in the table of fields.",
     false},
    {C::WorksheetLimit, kDoesNotFit, "2-The table is more than a worksheet holds",
     "A worksheet cannot hold this catalog: --csv writes all of it as a CSV file.", false},
    {C::DatabaseLimit, kDoesNotFit, "3-The table has more fields than a database table holds",
     "A database cannot hold this catalog: --csv writes all of it as a CSV file, and --xlsx "
     "as a workbook.",
     false},
};

// Entry i must carry the cause whose value is i. With NotACatalog and NoTables swapped, for
// example, index 1 would hold the value 2 and the build would stop.
constexpr bool InEnumerationOrder() {
  for (size_t i = 0; i < std::size(kCauses); ++i) {
    if (static_cast<size_t>(kCauses[i].Cause) != i) return false;
  }
  // The loop alone would miss a cause added at the end of the enumeration without an entry; kCount
  // is then one more than the table's size.
  return static_cast<size_t>(C::kCount) == std::size(kCauses);
}
static_assert(InEnumerationOrder(), "every cause has its entry, in the enumeration's order");

}  // namespace

// A plain index without a range check: the cause must be a real one, never kCount. The reference
// is to static data and stays valid for the whole run.
const TCauseEntry& EntryOf(TErrorCause cause) { return kCauses[static_cast<size_t>(cause)]; }

namespace {

C InputCauseOf(platform::TFileProblem problem) {
  switch (problem) {
    case platform::TFileProblem::NotFound:
      return C::InputMissing;
    case platform::TFileProblem::IsFolder:
      return C::InputIsFolder;
    case platform::TFileProblem::AccessDenied:
      return C::InputDenied;
    case platform::TFileProblem::InUse:
      return C::InputInUse;
    // Problems that make sense only for an output, such as Exists or NoFolder, land here too, and
    // the user's line then adds the system's reason.
    default:
      return C::CannotOpenInput;
  }
}

C OutputCauseOf(platform::TFileProblem problem) {
  switch (problem) {
    case platform::TFileProblem::InUse:
      return C::OutputInUse;
    case platform::TFileProblem::AccessDenied:
      return C::OutputRefused;
    case platform::TFileProblem::IsFolder:
      return C::OutputIsFolder;
    case platform::TFileProblem::NotFound:
    // A file about to be created need not exist, so both of these point to a missing folder.
    case platform::TFileProblem::NoFolder:
      return C::OutputNoFolder;
    case platform::TFileProblem::FolderRefused:
      return C::OutputFolderRefused;
    case platform::TFileProblem::Exists:
      return C::OutputExists;
    case platform::TFileProblem::NotRegular:
      return C::OutputNotRegular;
    default:
      return C::CannotCreateOutput;
  }
}

}  // namespace

// The system code is kept for every cause, though UserLineOf words it only for the general ones.
TStatus InputFailure(const platform::TFileFailure& failure, const std::string& name) {
  return {InputCauseOf(failure.Problem), failure.Code, {}, name};
}

TStatus OutputFailure(const platform::TFileFailure& failure, const std::string& name) {
  return {OutputCauseOf(failure.Problem), failure.Code, {}, name};
}

std::string UserLineOf(const TStatus& status) {
  // The file named, shown safely; a line that begins with it begins with a capital.
  std::string line = UserLineOf(status.Cause);
  // Without a subject, the place in the sentence decides the capital: "The file does not exist"
  // but "Access to the file is denied". The search runs once, so a {} inside the name itself stays
  // as it is.
  if (const size_t at = line.find("{}"); at != std::string::npos) {
    const std::string name = status.Subject.empty()
                                 ? (at == 0 ? "The file" : "the file")
                                 : util::ShownText(status.Subject, nullptr, util::kWhole);
    line.replace(at, 2, name);
  }
  // Only the causes that stand for "another reason" need the system's.
  const bool general = status.Cause == C::CannotOpenInput || status.Cause == C::CannotCreateOutput;
  // Zero means that there is no system error to put into words.
  if (!general || status.SystemCode == 0) return line;
  const std::string reason = "The system says: " + platform::IoErrorText(status.SystemCode) + ".";
  // CannotCreateOutput has an empty text in the table, so the reason then stands alone, without a
  // leading space.
  return line.empty() ? reason : line + " " + reason;
}

}  // namespace qrl2
