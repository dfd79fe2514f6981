#include "qrl2/load/loader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "qrl2/load/batch_loader.h"
#include "qrl2/load/reader.h"
#include "qrl2/load/record_walk.h"
#include "qrl2/load/zero_runs.h"
#include "qrl2/qrl2.h"
#include "util/progress.h"

namespace qrl2 {
namespace {

// Whether the input can still hold `recordCount` records of `fields` values,
// each at its smallest.
bool CanHoldRecords(TQrl2Reader& in, int32_t recordCount, int64_t fields) {
  return in.CanHold(recordCount, static_cast<int64_t>(
                                     TRecordLayout::SmallestRecord(static_cast<uint64_t>(fields))));
}

// Reads the rest of the input, the records' bytes, into one block of
// `held`, which a rescue searches as a whole.
std::string_view Rest(TQrl2Reader& in, THeldBytes& held) {
  const int64_t left = in.Remaining();
  if (left >= 0) {
    if (static_cast<uint64_t>(left) > SIZE_MAX - THeldBytes::kSlack) throw std::bad_alloc();
    char* block = held.AddBlock(static_cast<size_t>(left));
    FaultInPages(block, static_cast<size_t>(left));
    size_t size = 0;
    for (size_t n; size < static_cast<size_t>(left) &&
                   (n = in.ReadRaw(block + size, static_cast<size_t>(left) - size)) > 0;) {
      size += n;
    }
    // A file cut while it is read holds what was read; its slack follows.
    std::memset(block + size, 0, THeldBytes::kSlack);
    return {block, size};
  }
  // A source of unknown size: read whole, then held.
  std::string rest;
  char piece[1 << 16];
  for (size_t n; (n = in.ReadRaw(piece, sizeof piece)) > 0;) rest.append(piece, n);
  char* block = held.AddBlock(rest.size());
  std::memcpy(block, rest.data(), rest.size());
  return {block, rest.size()};
}

// Whether `bytes` begin with `recordCount` whole records of `fieldCount`
// values; gives `found(begin, end)` for each as it goes.
template <class TFound>
bool WholeRecords(std::string_view bytes, int32_t recordCount, size_t fieldCount, bool lowFirst,
                  TFound&& found) {
  const TRecordLayout layout(fieldCount, lowFirst);
  size_t at = 0;
  for (int32_t r = 0; r < recordCount; ++r) {
    const TWalked walked = layout.Walk(bytes.data(), bytes.size(), at);
    if (walked.Shape != TRecordShape::Whole) return false;
    found(at, static_cast<size_t>(walked.At));
    at = static_cast<size_t>(walked.At);
  }
  return true;
}

// How many of the table's last records are empty records of zero bytes in
// the zeros that end the file; reads the rest of the input to see whether it
// ends so, but only while it may.
int32_t ZeroTail(TQrl2Reader& in, TRecordsRead& read, size_t fieldCount, int32_t records) {
  const uint64_t emptyRecord = TRecordLayout::SmallestRecord(fieldCount);
  if (records <= 0 || read.Zeros.Begin() + emptyRecord > read.RecordsEnd) return 0;
  char piece[1 << 16];
  for (size_t n; (n = in.ReadRaw(piece, sizeof piece)) > 0;) {
    read.Zeros.Add(piece, n);
    // Bytes that are not zeros after the records: another table, or anything but a zeroed tail.
    if (read.Zeros.Begin() + emptyRecord > read.RecordsEnd) return 0;
  }
  return ZeroTailRecords(read.RecordsEnd, read.Zeros, fieldCount, records);
}

// Fills the table with the records that `spans` of `bytes`, a block of
// `held`, hold whole: the records refer to them, as a plain load's do.
void FillRecovered(std::string_view bytes, const std::vector<TRecordSpan>& spans, THeldBytes& held,
                   TQrl2::TBatchFill& builder) {
  THeldRecordMaker maker(held, bytes.data(), builder);
  for (const TRecordSpan& span : spans) maker.Add(span.Begin, span.End);
  maker.Finish();
}

}  // namespace

TErrorCause LoadTable(platform::TByteSource& source, const TLoadPlan& plan, TQrl2& table,
                      bool rescue, TRecovery& recovery) {
  const int64_t fileSize = source.Remaining();
  TQrl2Reader in(source, TQrl2Reader::BufferSizeFor(source));
  auto readFailed = [&in]() { return in.Error() != TErrorCause::None; };

  const unsigned char* signature = in.Take(kSignature.size());
  if (signature == nullptr || std::memcmp(signature, kSignature.data(), kSignature.size()) != 0) {
    return TErrorCause::NotACatalog;
  }
  in.ReadByte();
  in.ReadByte();
  in.SetByteOrder(in.ReadByte());
  uint16_t tables = in.ReadWord();
  if (readFailed()) return in.Error();
  if (tables < 1) return TErrorCause::NoTables;
  in.ReadWord();
  uint16_t blockType = in.ReadWord();
  if (readFailed()) return in.Error();
  if (blockType != 0) return TErrorCause::FirstBlockNotTable;

  in.ReadLong();
  in.ReadWord();
  table.SetTableName(in.ReadFirstString());
  int32_t fieldCount = in.ReadLong();
  int32_t recordCount = in.ReadLong();
  int64_t fields = fieldCount > 0 ? fieldCount : 0;
  if (!in.CanHold(fields, kFieldTypeSize + kLengthSize)) return in.Error();
  // A rescue reads what records there are, however many the head promised.
  if (!rescue && !CanHoldRecords(in, recordCount, fields)) {
    return TErrorCause::RecordsCut;
  }

  TKeptFields kept;
  for (int64_t p = 1; p <= fields; ++p) {
    bool isFloat = in.ReadByte() == 1;
    std::string_view name = in.ReadString();
    if (readFailed()) return in.Error();
    const bool added = table.AddField(name);
    if (added) table.SetFieldType(table.FieldNames().Count(), isFloat ? "FLOAT" : "STRING");
    kept.Add(added);
  }

  recovery.Expected = std::max(recordCount, 0);
  if (table.Progress() != nullptr) table.Progress()->Begin(util::TStage::Reading, recordCount);
  TRecordsRead read;
  TQrl2::TBatchFill builder(table);
  if (!rescue) {
    const TErrorCause cause = LoadRecords(in, recordCount, kept, table, builder, plan, read);
    if (cause == TErrorCause::None) {
      recovery.ZeroTail = ZeroTail(in, read, kept.FileFields(), recordCount);
    }
    return cause;
  }

  const int64_t base = fileSize >= 0 && in.Remaining() >= 0 ? fileSize - in.Remaining() : 0;
  THeldBytes& held = builder.Hold(in.LengthsLowFirst(), SkippedBefore(kept));
  const std::string_view bytes = Rest(in, held);
  // A whole table loads as it does without a rescue, unless it holds runs
  // of zeros (a zeroed tail among them), which a rescue takes for damage.
  const size_t fileFields = kept.FileFields();
  const bool lowFirst = in.LengthsLowFirst();
  if (FindZeroRuns(bytes, ShortestZeroRun(fileFields)).empty()) {
    THeldRecordMaker maker(held, bytes.data(), builder);
    if (WholeRecords(bytes, recordCount, fileFields, lowFirst,
                     [&maker](size_t begin, size_t end) { maker.Add(begin, end); })) {
      maker.Finish();
      table.GoLast();
      return TErrorCause::None;
    }
    builder.DropRecords();
  }
  const TRecovered found =
      RecoverRecords(bytes, recordCount, fileFields, lowFirst,
                     fileSize >= 0 ? fileSize : std::numeric_limits<int64_t>::max(), tables > 1);
  FillRecovered(bytes, found.Records, held, builder);
  table.GoLast();
  recovery.Damage = found.Stretches;
  for (TDamagedStretch& stretch : recovery.Damage) {
    stretch.From += base;
    stretch.To += base;
  }
  return TErrorCause::None;
}

}  // namespace qrl2
