#include "qrl2/qrl2.h"

#include <new>
#include <utility>

#include "platform/files.h"
#include "qrl2/csv/csv_writer.h"
#include "qrl2/load/batch_loader.h"
#include "qrl2/load/loader.h"
#include "qrl2/load/record_layout.h"
#include "qrl2/xlsx/cell_rules.h"
#include "qrl2/xlsx/xlsx_writer.h"
#include "util/text_file.h"

namespace qrl2 {

TQrl2::TQrl2()
    : ValueArena_(std::make_unique<TKListArena>()),
      FieldNames_(std::make_unique<TKStringList>()),
      FieldTypes_(std::make_unique<TKStringList>()),
      Records_(std::make_unique<TKBaseList>(*ValueArena_)),
      Escaper_(std::make_unique<TQrl2ParseCSV>()) {}

TQrl2::~TQrl2() { Clear(); }

void TQrl2::ClearError() { SetError(TErrorCause::None); }

void TQrl2::SetError(TErrorCause cause, std::string detail) {
  Cause_ = cause;
  ErrorText_ = ErrorTextOf(cause);
  ErrorDetail_ = std::move(detail);
}

namespace {

TErrorCause CauseOf(platform::TOpenFailure failure) {
  switch (failure) {
    case platform::TOpenFailure::NotFound:
      return TErrorCause::InputMissing;
    case platform::TOpenFailure::Folder:
      return TErrorCause::InputIsFolder;
    case platform::TOpenFailure::AccessDenied:
      return TErrorCause::InputDenied;
    case platform::TOpenFailure::InUse:
      return TErrorCause::InputInUse;
    case platform::TOpenFailure::Other:
      break;
  }
  return TErrorCause::CannotOpenInput;
}

TErrorCause CauseOf(platform::TCreateFailure failure) {
  switch (failure) {
    case platform::TCreateFailure::InUse:
      return TErrorCause::OutputInUse;
    case platform::TCreateFailure::FileRefused:
      return TErrorCause::OutputRefused;
    case platform::TCreateFailure::IsFolder:
      return TErrorCause::OutputIsFolder;
    case platform::TCreateFailure::NoFolder:
      return TErrorCause::OutputNoFolder;
    case platform::TCreateFailure::FolderRefused:
      return TErrorCause::OutputFolderRefused;
    case platform::TCreateFailure::Other:
      break;
  }
  return TErrorCause::CannotCreateOutput;
}

}  // namespace

bool TQrl2::CannotCreate(const std::string& fileName) {
  SetError(CauseOf(platform::WhyCannotCreate(fileName)));
  return false;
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
  ValueArena_->Reset();
  FillArenas_.clear();
  CurrentRecord_ = -1;
  Current_ = nullptr;
}

std::string TQrl2::TrimLeadingSpaces(std::string_view value) {
  size_t start = value.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string() : std::string(value.substr(start));
}

bool TQrl2::AddField(std::string_view name) {
  if (TrimLeadingSpaces(name).empty()) return false;
  std::string key(name);
  if (FieldNameSet_.count(key) != 0) return false;
  FieldNames_->Add(name);
  FieldNameSet_.insert(std::move(key));
  FieldTypes_->Add("STRING");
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

TKListArena& TQrl2::TBatchFill::AddFillArena() {
  Table_.FillArenas_.push_back(std::make_unique<TKListArena>());
  return *Table_.FillArenas_.back();
}

void TQrl2::TBatchFill::AddRecordsIn(TKListArena& arena, int32_t count,
                                     std::vector<TKStringList*>& records) {
  if (count <= 0) return;
  const size_t before = records.size();
  records.resize(before + static_cast<size_t>(count));
  TKStringList** const made = records.data() + before;
  TKListArena& values = *Table_.ValueArena_;
  try {
    Table_.Records_->AddEach(count, [&values, &arena, made](int32_t i) {
      const TKItem ref = values.New<TKStringList>(&arena);
      made[i] = values.At<TKStringList>(ref);
      return ref;
    });
  } catch (...) {
    records.resize(before);
    throw;
  }
}

TKStringList* TQrl2::GetRecord(int32_t index) { return Records_->Get(index); }

void TQrl2::GoLast() {
  CurrentRecord_ = IsEmpty() ? -1 : Records_->Count() - 1;
  Current_ = GetRecord(CurrentRecord_);
}

bool TQrl2::SetValue(int32_t field, std::string_view value) {
  if (field < 1 || field > FieldNames_->Count() || CurrentRecord_ < 0) return false;
  Current_->Put(field - 1, value);
  return true;
}

void TQrl2::SwapContent(TQrl2& other) {
  std::swap(TableName_, other.TableName_);
  std::swap(CurrentRecord_, other.CurrentRecord_);
  std::swap(Current_, other.Current_);
  std::swap(FieldNames_, other.FieldNames_);
  std::swap(FieldNameSet_, other.FieldNameSet_);
  std::swap(FieldTypes_, other.FieldTypes_);
  std::swap(Records_, other.Records_);
  std::swap(ValueArena_, other.ValueArena_);
  std::swap(FillArenas_, other.FillArenas_);
}

bool TQrl2::LoadFromFile(const std::string& fileName, bool recover) {
  ClearError();
  std::unique_ptr<platform::TByteSource> file = platform::OpenInputFile(fileName);
  if (!file) {
    // The system is asked again why, so that the user can be told what to do.
    SetError(CauseOf(platform::WhyCannotOpen(fileName)));
    return false;
  }
  return LoadFromSource(*file, recover);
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
  TRecovery recovery;
  const TErrorCause cause = LoadTable(source, plan, loaded, recover, recovery);
  if (cause != TErrorCause::None) {
    SetError(cause);
    return false;
  }
  SwapContent(loaded);
  Recovery_ = std::move(recovery);
  return true;
}

bool TQrl2::SaveToCSV(const std::string& fileName, const TCsvFormat& format) {
  ClearError();
  std::unique_ptr<util::TTextFile> file = format.Replace || !platform::FileExists(fileName)
                                              ? util::TTextFile::Create(fileName, format.Replace)
                                              : nullptr;
  if (!file) return CannotCreate(fileName);
  WriteCSV(*file, format);
  file->Close();
  return true;
}

void TQrl2::WriteCSV(util::TTextFile& file, const TCsvFormat& format) const {
  WriteCsvTable(*this, file, format, TWritePlan::For(Records_->Count()));
}

bool TQrl2::CanSaveToXlsx() { return CanWriteXlsx(); }

bool TQrl2::LooksLikeCatalog(const std::string& fileName) {
  return platform::FileStartsWith(fileName, kSignature);
}

bool TQrl2::CanSaveToSqlite() { return CanWriteSqlite(); }

bool TQrl2::SaveToSqlite(const std::string& fileName, const TSqliteFormat& format) {
  ClearError();
  if (WriteSqliteTable(*this, fileName, format)) return true;
  return CannotCreate(fileName);
}

size_t TQrl2::WorkbookSheets(bool header) const {
  return xlsx::SheetsFor(static_cast<size_t>(Records_->Count()),
                         header && FieldNames_->Count() > 0);
}

bool TQrl2::SaveToXlsx(const std::string& fileName, const TXlsxFormat& format) {
  ClearError();
  std::string detail;
  switch (WriteXlsxTable(*this, fileName, format, detail)) {
    case TXlsxWrite::Written:
      return true;
    case TXlsxWrite::DoesNotFit:
      SetError(TErrorCause::WorksheetLimit, std::move(detail));
      return false;
    case TXlsxWrite::CannotCreate:
      break;
  }
  return CannotCreate(fileName);
}

}  // namespace qrl2
