// Why loading or saving a table failed: one enumeration of causes, which
// callers switch on; one table that gives each cause its error code, the
// text the table reports for it and the line a user is told; and the
// status that carries a cause, with the system's error number, from where
// it happens to the one place that words it.
#ifndef CVT2CSV_QRL2_ERROR_H_
#define CVT2CSV_QRL2_ERROR_H_

#include <cstdint>
#include <string>
#include <utility>

#include "platform/files.h"

namespace qrl2 {

// Values of TQrl2::ErrorCode().
constexpr int32_t kNoError = 0;
constexpr int32_t kInvalidDatabase = 2;
constexpr int32_t kCannotOpen = 3;
constexpr int32_t kDoesNotFit = 4;

enum class TErrorCause {
  None,
  // The head or the fields: the file is not a catalog, or is damaged before
  // its records.
  NotACatalog,         // The signature is not QRL.
  NoTables,            // The head counts no table.
  FirstBlockNotTable,  // The first block is of another kind.
  EndOfFile,           // The file ends before what its counts and lengths promise.
  BadStringLength,     // A string length that cannot be.
  // The same two among the records: the head and fields are whole, and the
  // records that can be read could be rescued.
  RecordsCut,
  RecordBadLength,
  // The input cannot be opened, and why.
  InputMissing,
  InputIsFolder,
  InputDenied,
  InputInUse,
  CannotOpenInput,  // For another reason, or one the system does not tell.
  // The output cannot be made, and why.
  OutputInUse,
  OutputRefused,  // Read-only, or access denied.
  OutputIsFolder,
  OutputNoFolder,
  OutputFolderRefused,  // Its folder takes no new files.
  OutputExists,         // A file of that name exists, and may not be replaced.
  OutputNotRegular,     // A device, where the output must be a regular file.
  CannotCreateOutput,   // For another reason, which the status's system error tells.
  // A database output: another program holds the database locked; a journal
  // stands where a new database would go (the Detail names it); the file is
  // not a database; it holds a table of the catalog's name (the Detail names
  // the table).
  OutputLocked,
  OutputJournalBeside,
  OutputNotDatabase,
  TableExists,
  // More than a worksheet holds; the status's Detail names the record and field.
  WorksheetLimit,
  // More fields than a database table holds; the Detail says how many, and the limit.
  DatabaseLimit,
  kCount,  // Not a cause: how many there are.
};

struct TCauseEntry {
  TErrorCause Cause;
  int32_t Code;
  const char* Text;  // ErrorText: a number, a hyphen and what failed; empty for None.
  // What a user is told of it, with what to do, "{}" standing for the file;
  // may be empty.
  const char* UserLine;
  bool RecordsOnly;  // Only records are damaged, which a rescue may pass over.
};

const TCauseEntry& EntryOf(TErrorCause cause);

inline int32_t ErrorCodeOf(TErrorCause cause) { return EntryOf(cause).Code; }
inline const char* ErrorTextOf(TErrorCause cause) { return EntryOf(cause).Text; }
inline const char* UserLineOf(TErrorCause cause) { return EntryOf(cause).UserLine; }
inline bool OnlyRecordsDamaged(TErrorCause cause) { return EntryOf(cause).RecordsOnly; }

// A load's or a save's outcome: its cause, the system's error number where
// the failing call gave one, what in the table it concerns where the cause
// names it (the record and field beyond a worksheet's limits), and the file.
struct TStatus {
  TStatus() = default;
  TStatus(TErrorCause cause, int systemCode = 0, std::string detail = {}, std::string subject = {})
      : Cause(cause),
        SystemCode(systemCode),
        Detail(std::move(detail)),
        Subject(std::move(subject)) {}

  TErrorCause Cause = TErrorCause::None;
  int SystemCode = 0;
  std::string Detail;
  std::string Subject;  // The file's name as given; empty where none is known.

  bool Ok() const { return Cause == TErrorCause::None; }
};

// The status of the input or output `name` that could not be opened or made.
TStatus InputFailure(const platform::TFileFailure& failure, const std::string& name);
TStatus OutputFailure(const platform::TFileFailure& failure, const std::string& name);

// What a user is told of `status`: its cause's line naming the file, and
// where the system gave a reason that the cause's line does not already
// say, that reason.
std::string UserLineOf(const TStatus& status);

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_ERROR_H_
