#include "qrl2/error.h"

#include <cstddef>
#include <iterator>

namespace qrl2 {
namespace {

using C = TErrorCause;

constexpr const char* kDamaged = "The file ends early or is damaged.";
constexpr const char* kRescuable =
    "The file ends early or is damaged: --recover writes the records that can still be read.";
constexpr const char* kCannotRead = "4-Unable to open file for reading";
constexpr const char* kCannotWrite = "1-Unable to open the file for writing";

// In the order of the enumeration, which the check below holds.
constexpr TCauseEntry kCauses[] = {
    {C::None, kNoError, "", "", false},
    {C::NotACatalog, kInvalidDatabase, "1-File's Signature must be QRL",
     "The file is not a catalog of this format.", false},
    {C::NoTables, kInvalidDatabase, "2-number of tables must be at least 1",
     "The catalog holds no tables.", false},
    {C::FirstBlockNotTable, kInvalidDatabase, "3-First Block must be a TABLE",
     "The first block of the catalog is not a table.", false},
    {C::EndOfFile, kInvalidDatabase, "5-Unexpected end of file", kDamaged, false},
    {C::BadStringLength, kInvalidDatabase, "6-Invalid string length", kDamaged, false},
    {C::RecordsCut, kInvalidDatabase, "5-Unexpected end of file", kRescuable, true},
    {C::RecordBadLength, kInvalidDatabase, "6-Invalid string length", kRescuable, true},
    {C::InputMissing, kCannotOpen, kCannotRead,
     "The file does not exist: check its name and folder.", false},
    {C::InputIsFolder, kCannotOpen, kCannotRead,
     "The name is that of a folder, not of a catalog file.", false},
    {C::InputDenied, kCannotOpen, kCannotRead, "Access to the file is denied.", false},
    {C::InputInUse, kCannotOpen, kCannotRead,
     "Another program has the file open: close the catalog application and try again.", false},
    {C::CannotOpenInput, kCannotOpen, kCannotRead, "The file cannot be opened.", false},
    {C::OutputInUse, kCannotOpen, kCannotWrite,
     "The file is open in another program: close it and try again.", false},
    {C::OutputRefused, kCannotOpen, kCannotWrite,
     "The file may not be written: it is read-only or access is denied.", false},
    {C::OutputIsFolder, kCannotOpen, kCannotWrite, "The name is that of a folder.", false},
    {C::OutputNoFolder, kCannotOpen, kCannotWrite,
     "Its folder does not exist: check the output's name.", false},
    {C::OutputFolderRefused, kCannotOpen, kCannotWrite,
     "Its folder takes no new files: the output is first written there under a temporary name, "
     "and then takes its own.",
     false},
    {C::OutputExists, kCannotOpen, kCannotWrite,
     "A file of that name exists already: it is left as it is.", false},
    {C::OutputNotRegular, kCannotOpen, kCannotWrite,
     "The name is that of a device, not of a file: this output is written to a file.", false},
    {C::CannotCreateOutput, kCannotOpen, kCannotWrite, "", false},
    {C::WorksheetLimit, kDoesNotFit, "2-The table is more than a worksheet holds",
     "A worksheet cannot hold this catalog: --csv writes all of it as a CSV file.", false},
};

constexpr bool InEnumerationOrder() {
  for (size_t i = 0; i < std::size(kCauses); ++i) {
    if (static_cast<size_t>(kCauses[i].Cause) != i) return false;
  }
  return static_cast<size_t>(C::kCount) == std::size(kCauses);
}
static_assert(InEnumerationOrder(), "every cause has its entry, in the enumeration's order");

}  // namespace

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

TStatus InputFailure(const platform::TFileFailure& failure) {
  return {InputCauseOf(failure.Problem), failure.Code, {}};
}

TStatus OutputFailure(const platform::TFileFailure& failure) {
  return {OutputCauseOf(failure.Problem), failure.Code, {}};
}

std::string UserLineOf(const TStatus& status) {
  const std::string line = UserLineOf(status.Cause);
  // Only the causes that stand for "another reason" need the system's.
  const bool general = status.Cause == C::CannotOpenInput || status.Cause == C::CannotCreateOutput;
  if (!general || status.SystemCode == 0) return line;
  const std::string reason = "The system says: " + platform::IoErrorText(status.SystemCode) + ".";
  return line.empty() ? reason : line + " " + reason;
}

}  // namespace qrl2
