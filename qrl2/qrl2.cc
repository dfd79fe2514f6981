/*
 * Keeps a table's fields and records in step and replaces its content as a whole on loading.
 * Records live in an arena and are listed by reference, and loaded ones read their values from
 * held bytes, so list, arena and held bytes must be cleared and swapped together. The loader adds
 * records through TBatchFill, while other callers use AddRecord and SetValue. A load fills a
 * separate table and swaps it in on success; loads and saves leave their outcome in Status_.
 */
#include "qrl2/qrl2.h"

#include <limits>
#include <new>
#include <utility>

#include "platform/files.h"
#include "qrl2/csv/csv_writer.h"
#include "qrl2/load/batch_loader.h"
#include "qrl2/load/loader.h"
#include "qrl2/load/record_layout.h"

namespace qrl2 {

TQrl2::TQrl2()
    : ValueArena_(std::make_unique<TKListArena>()),
      FieldNames_(std::make_unique<TKStringList>()),
      FieldTypes_(std::make_unique<TKStringList>()),
      Records_(std::make_unique<TKBaseList>(*ValueArena_)),
      Escaper_(std::make_unique<TQrl2ParseCSV>()) {}

TQrl2::~TQrl2() { Clear(); }

void TQrl2::ClearError() { Status_ = TStatus(); }

bool TQrl2::SetStatus(TStatus status) {
  Status_ = std::move(status);
  return Status_.Ok();
}

void TQrl2::Clear() {
  ClearError();
  FieldNames_->Clear();
  FieldNameSet_.clear();
  FieldTypes_->Clear();
  ClearRecords();
  Recovery_ = TRecovery();
}

void TQrl2::ClearRecords() {
  // Records live in the value arena and own nothing outside it, so the arena
  // takes them back as a whole, without a walk through every record.
  Records_->Clear();
  // The order matters: the list lets go of its records before their arena is reset, and the arena
  // lets go of the held bytes before they are freed.
  ValueArena_->Reset();
  ValueArena_->SetHeld(nullptr);
  Held_.reset();
  SetAside_.reset();
  CurrentRecord_ = -1;
  Current_ = nullptr;
}

// Removes spaces only, not tabs, and keeps those at the end: "  a " gives "a ". A text of spaces
// alone gives an empty one.
std::string TQrl2::TrimLeadingSpaces(std::string_view value) {
  size_t start = value.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string() : std::string(value.substr(start));
}

bool TQrl2::AddField(std::string_view name) {
  // Trimming only tests for an empty name; the name is stored as given, so "Title" and " Title"
  // are two different fields.
  if (TrimLeadingSpaces(name).empty()) return false;
  std::string key(name);
  if (FieldNameSet_.count(key) != 0) return false;
  FieldNames_->Add(name);
  FieldNameSet_.insert(std::move(key));
  FieldTypes_->Add("STRING");
  // Records already present get an empty value for the new field, so that each keeps one value per
  // field and SetValue can reach it.
  for (int32_t i = 0; i < Records_->Count(); ++i) Records_->Get(i)->Add("");
  return true;
}

void TQrl2::SetFieldType(int32_t field, std::string_view typeName) {
  if (field >= 1 && field <= FieldNames_->Count()) FieldTypes_->Put(field - 1, typeName);
}

void TQrl2::AddRecord() {
  // Owns nothing but arena memory, so a failure below leaves nothing to release.
  const TKItem ref = ValueArena_->New<TKStringList>(ValueArena_.get());
  TKStringList* record = ValueArena_->At<TKStringList>(ref);
  record->AddEach(FieldNames_->Count(), [](int32_t) { return std::string_view(); });
  Records_->Add(ref);
  CurrentRecord_ = Records_->Count() - 1;
  Current_ = record;
}

THeldBytes& TQrl2::TBatchFill::Hold(bool lowFirst, std::vector<uint32_t> skipped) {
  Table_.Held_ = std::make_unique<THeldBytes>(lowFirst, std::move(skipped));
  Table_.ValueArena_->SetHeld(Table_.Held_.get());
  return *Table_.Held_;
}

void TQrl2::TBatchFill::AddHeldRecords(uint32_t piece, const uint32_t* firstValues, size_t count) {
  if (count == 0) return;
  // The list counts records in int32_t, so a larger count would turn wrong in the cast below; it
  // is reported as memory exhaustion.
  if (count > static_cast<size_t>(std::numeric_limits<int32_t>::max())) throw std::bad_alloc();
  TKListArena& values = *Table_.ValueArena_;
  const int32_t fields = Table_.FieldNames_->Count();
  Table_.Records_->AddEach(static_cast<int32_t>(count),
                           [&values, piece, firstValues, fields](int32_t i) {
                             const TKItem ref = values.New<TKStringList>(&values);
                             values.At<TKStringList>(ref)->Refer(piece, firstValues[i], fields);
                             return ref;
                           });
}

// Unlike ClearRecords, leaves the held bytes attached to the arena, so records can be added from
// them again, and keeps the table set aside.
void TQrl2::TBatchFill::DropRecords() {
  Table_.Records_->Clear();
  Table_.ValueArena_->Reset();
  Table_.CurrentRecord_ = -1;
  Table_.Current_ = nullptr;
}

TKStringList* TQrl2::GetRecord(int32_t index) { return Records_->Get(index); }

void TQrl2::GoLast() {
  CurrentRecord_ = IsEmpty() ? -1 : Records_->Count() - 1;
  Current_ = GetRecord(CurrentRecord_);
}

bool TQrl2::SetValue(int32_t field, std::string_view value) {
  // The test of CurrentRecord_ also guards Current_, which is null while no record is current.
  if (field < 1 || field > FieldNames_->Count() || CurrentRecord_ < 0) return false;
  Current_->Put(field - 1, value);
  return true;
}

// Swaps the owning pointers, not the objects, so Current_ and the references in the record list
// stay valid with the arena that moves along. Recovery_ is not exchanged; LoadFromSource sets it
// itself.
void TQrl2::SwapContent(TQrl2& other) {
  std::swap(TableName_, other.TableName_);
  std::swap(CurrentRecord_, other.CurrentRecord_);
  std::swap(Current_, other.Current_);
  std::swap(FieldNames_, other.FieldNames_);
  std::swap(FieldNameSet_, other.FieldNameSet_);
  std::swap(FieldTypes_, other.FieldTypes_);
  std::swap(Records_, other.Records_);
  std::swap(ValueArena_, other.ValueArena_);
  std::swap(Held_, other.Held_);
  std::swap(SetAside_, other.SetAside_);
}

TQrl2& TQrl2::TBatchFill::SetAside() {
  if (!Table_.SetAside_) {
    auto aside = std::make_unique<TQrl2>();
    aside->SetTableName(Table_.TableName());
    for (int32_t f = 0; f < Table_.FieldNames().Count(); ++f) {
      aside->AddField(Table_.FieldNames().View(f));
      aside->SetFieldType(f + 1, Table_.FieldTypes().View(f));
    }
    // Stored only once all fields are in, so an exception on the way leaves no half-made table for
    // the next call to return.
    Table_.SetAside_ = std::move(aside);
  }
  return *Table_.SetAside_;
}

bool TQrl2::LoadFromFile(const std::string& fileName, bool recover) {
  ClearError();
  platform::TFileFailure failure;
  std::unique_ptr<platform::TByteSource> file = platform::OpenInputFile(fileName, failure);
  if (!file) return SetStatus(InputFailure(failure, fileName));
  if (LoadFromSource(*file, recover)) return true;
  // Only this function knows the file's name, so it adds it to the status that LoadFromSource
  // recorded.
  Status_.Subject = fileName;
  return false;
}

bool TQrl2::LoadFromSource(platform::TByteSource& source, bool recover) {
  return LoadFromSource(source, TLoadPlan::For(source.Remaining()), recover);
}

bool TQrl2::LoadFromSource(platform::TByteSource& source, const TLoadPlan& plan, bool recover) {
  ClearError();
  // The table is read into a fresh object and takes this one's place only
  // when the whole file has been read, so a damaged file leaves the earlier
  // content.
  TQrl2 loaded;
  // Kept apart until the load succeeds, so that a failed one leaves the earlier Recovery_ along
  // with the earlier content.
  TRecovery recovery;
  const TErrorCause cause = LoadTable(source, plan, loaded, recover, recovery);
  if (cause != TErrorCause::None) return SetStatus({cause, 0, {}});
  // `loaded` now owns the earlier content and frees it on return.
  SwapContent(loaded);
  Recovery_ = std::move(recovery);
  return true;
}

bool TQrl2::SaveToCSV(const std::string& fileName, const TCsvFormat& format) {
  ClearError();
  TCsvOutput output(format, Separator_);
  // The target's defaults apply: an existing file is replaced, and nothing goes to standard
  // output.
  return SetStatus(WriteOutput(*this, {fileName}, output));
}

bool TQrl2::LooksLikeCatalog(const std::string& fileName) {
  // Compares only the start of the file, so a true answer does not promise that the catalog will
  // load.
  return platform::FileStartsWith(fileName, kSignature);
}

}  // namespace qrl2
