// The in-memory table: a name, named fields with a type name each, and records
// of one string value per field. It loads the first table of a database file
// (qrl2/load/) and writes itself as delimited text (qrl2/csv/); every output,
// that one included, is written through qrl2/output.h and reads the table
// through its public operations.
#ifndef CVT2CSV_QRL2_QRL2_H_
#define CVT2CSV_QRL2_QRL2_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "qrl2/csv/csv_format.h"
#include "qrl2/csv/escaper.h"
#include "qrl2/error.h"
#include "qrl2/lists/held_bytes.h"
#include "qrl2/lists/list_arena.h"
#include "qrl2/lists/record_list.h"
#include "qrl2/lists/string_list.h"
#include "qrl2/load/recovery.h"

namespace platform {
class TByteSource;
}
namespace util {
class TProgress;
}  // namespace util

namespace qrl2 {

struct TLoadPlan;

// Field numbers count from 1, record indexes from 0. Refusals change nothing and
// answer false or none; only loading and saving also record an error code and
// text. Memory exhaustion and output failures are exceptions, not caught here.
class TQrl2 {
 public:
  TQrl2();
  ~TQrl2();
  TQrl2(const TQrl2&) = delete;
  TQrl2& operator=(const TQrl2&) = delete;

  const std::string& TableName() const { return TableName_; }
  int32_t CurrentRecord() const { return CurrentRecord_; }
  const TKStringList& FieldNames() const { return *FieldNames_; }
  const TKStringList& FieldTypes() const { return *FieldTypes_; }
  const TKBaseList& Records() const { return *Records_; }
  const std::string& Separator() const { return Separator_; }
  void SetSeparator(std::string separator) { Separator_ = std::move(separator); }
  int32_t ErrorCode() const { return ErrorCodeOf(Status_.Cause); }
  std::string ErrorText() const { return ErrorTextOf(Status_.Cause); }
  // How the last load or save went: why it failed, with the system's error
  // number where there was one; a None cause when it did not fail.
  const TStatus& Status() const { return Status_; }
  TErrorCause Cause() const { return Status_.Cause; }
  TQrl2ParseCSV& Escaper() { return *Escaper_; }
  const TQrl2ParseCSV& Escaper() const { return *Escaper_; }

  void SetTableName(std::string_view name) { TableName_ = name; }
  void ClearError();
  // Empties fields, types and records; keeps the table name and the separator.
  void Clear();
  // Empties the records alone, as when a load of them is started again.
  void ClearRecords();
  static std::string TrimLeadingSpaces(std::string_view value);
  // Refuses a name that is empty once leading spaces are removed, or already present.
  bool AddField(std::string_view name);
  void SetFieldType(int32_t field, std::string_view typeName);
  // Appends a record of empty values and makes it current.
  void AddRecord();
  // Appends a record whose value of field i (from 0) is the result of
  // `next(i)`, called in field order, and makes it current: the fast form of
  // AddRecord followed by SetValue of each field in turn, in one pass.
  template <class TNext>
  void AddRecordOf(TNext&& next);
  // How the loader (qrl2/load/batch_loader.h) adds records whose values
  // stay in the bytes it read; only the loader makes one, for the table it
  // loads into. Neither operation moves the current record.
  class TBatchFill {
   public:
    // The bytes that records added next read their values from, in place of
    // any before (see THeldBytes for the arguments); they live as long as
    // the table's content.
    THeldBytes& Hold(bool lowFirst, std::vector<uint32_t> skipped);
    // Appends `count` records of a value for each field, the values of
    // record i starting at offset firstValues[i] of piece `piece` of the
    // held bytes, which hold them whole.
    void AddHeldRecords(uint32_t piece, const uint32_t* firstValues, size_t count);
    // Takes back every record added, keeping the held bytes.
    void DropRecords();
    // A table of the same name and fields for the records that a rescue
    // sets beside the output, made empty at the first call.
    TQrl2& SetAside();

   private:
    friend TErrorCause LoadTable(platform::TByteSource& source, const TLoadPlan& plan, TQrl2& table,
                                 bool rescue, TRecovery& recovery);
    explicit TBatchFill(TQrl2& table) : Table_(table) {}

    TQrl2& Table_;
  };
  TKStringList* GetRecord(int32_t index);
  TKStringList* LastRecord() { return GetRecord(Records_->Count() - 1); }
  bool IsEmpty() const { return Records_->Count() <= 0; }
  void GoLast();
  bool SetValue(int32_t field, std::string_view value);

  // Whether the file `fileName` begins as a database file does.
  static bool LooksLikeCatalog(const std::string& fileName);
  // Loads the first table of a database file. On false the table keeps its
  // earlier content and ErrorCode/ErrorText say why. With `recover`, records
  // that cannot be read are passed over and the rest loaded (see
  // RecoverRecords); Recovery() then tells what was lost.
  bool LoadFromFile(const std::string& fileName, bool recover = false);
  bool LoadFromSource(platform::TByteSource& source, bool recover = false);
  // The same with the records shared out as `plan` says, rather than as the
  // input's size and the processors suggest.
  bool LoadFromSource(platform::TByteSource& source, const TLoadPlan& plan, bool recover = false);
  // What the last load with `recover` found: the records the head promised
  // and the damaged stretches, none for a whole table.
  const TRecovery& Recovery() const { return Recovery_; }
  // After a rescue, the whole records it could not vouch for, which go
  // beside the output, in a table of the same name and fields; none where
  // there are none.
  const TQrl2* SetAside() const { return SetAside_.get(); }
  // Writes the table with Separator between values, replacing a file of
  // that name once whole; false, with ErrorCode 3, when the file cannot be
  // created. Other outputs are written through qrl2/output.h.
  bool SaveToCSV(const std::string& fileName, const TCsvFormat& format = {});

  // Where loading and writing tell how far they have come; none by default.
  void SetProgress(util::TProgress* progress) { Progress_ = progress; }
  util::TProgress* Progress() const { return Progress_; }

 private:
  // Records `status`; true when it is Ok.
  bool SetStatus(TStatus status);
  // Exchanges the whole content (not the separator or error state) with `other`.
  void SwapContent(TQrl2& other);

  // The bytes that loaded records read their values from; none before a load.
  std::unique_ptr<THeldBytes> Held_;
  // Holds the records, their nodes and the values they own, so that they
  // cost no allocation of their own. Made before the record list, which
  // lives in it.
  std::unique_ptr<TKListArena> ValueArena_;
  std::string TableName_;
  int32_t CurrentRecord_ = -1;
  TKStringList* Current_ = nullptr;  // The record at CurrentRecord_; none at -1.
  std::unique_ptr<TKStringList> FieldNames_;
  // The same names, so that AddField finds a name already present at once
  // however many fields there are.
  std::unordered_set<std::string> FieldNameSet_;
  std::unique_ptr<TKStringList> FieldTypes_;
  std::unique_ptr<TKBaseList> Records_;
  std::string Separator_ = std::string(1, SeparatorFor(false));
  TStatus Status_;
  TRecovery Recovery_;
  std::unique_ptr<TQrl2> SetAside_;
  std::unique_ptr<TQrl2ParseCSV> Escaper_;
  util::TProgress* Progress_ = nullptr;
};

template <class TNext>
void TQrl2::AddRecordOf(TNext&& next) {
  // Owns nothing but arena memory, so a failure below leaves nothing to release.
  const TKItem ref = ValueArena_->New<TKStringList>(ValueArena_.get());
  TKStringList* record = ValueArena_->At<TKStringList>(ref);
  record->AddEach(FieldNames_->Count(), next);
  Records_->Add(ref);
  CurrentRecord_ = Records_->Count() - 1;
  Current_ = record;
}

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_QRL2_H_
