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
#include "qrl2/load/records_run_on.h"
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

// Whether the zeros that end the bytes `read` saw could hold an empty record
// that ends the table.
bool ZeroTailPossible(const TRecordsRead& read, size_t fieldCount) {
  return read.Zeros.Begin() + TRecordLayout::SmallestRecord(fieldCount) <= read.RecordsEnd;
}

// Reads what the input still holds.
std::string Unread(TQrl2Reader& in) {
  std::string rest;
  char piece[1 << 16];
  for (size_t n; (n = in.ReadRaw(piece, sizeof piece)) > 0;) rest.append(piece, n);
  return rest;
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
  const std::string rest = Unread(in);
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
// the zeros that end the file, `unread` the bytes after those `read` saw.
int32_t ZeroTail(std::string_view unread, TRecordsRead& read, size_t fieldCount, int32_t records) {
  if (records <= 0 || !ZeroTailPossible(read, fieldCount)) return 0;
  read.Zeros.Add(unread.data(), unread.size());
  // Bytes that are not zeros after the records: another table, or anything but a zeroed tail.
  if (!ZeroTailPossible(read, fieldCount)) return 0;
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

// Appends to `table` copies of the records that `spans` of `bytes` hold
// whole, the values of the file fields that `kept` keeps.
void CopyRecords(std::string_view bytes, const std::vector<TRecordSpan>& spans,
                 const TKeptFields& kept, bool lowFirst, TQrl2& table) {
  const char* const end = bytes.data() + bytes.size();
  for (const TRecordSpan& span : spans) {
    const char* p = bytes.data() + span.Begin;
    AddValuesOf(p, kept, lowFirst, end,
                [&table](int32_t, auto&& next) { table.AddRecordOf(next); });
  }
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
  const bool lowFirst = in.LengthsLowFirst();
  // Records after those the head counts mean a damaged count, where the
  // head says the table is the only one.
  auto tellUncounted = [&](std::string_view after) {
    if (tables != 1) return;
    const TRecordsRunOn on = RecordsRunOn(after, kept.FileFields(), lowFirst, fileSize);
    recovery.Uncounted = on.Records;
    recovery.UncountedFields = on.FieldCount;
  };
  if (!rescue) {
    const TErrorCause cause = LoadRecords(in, recordCount, kept, table, builder, plan, read);
    if (cause != TErrorCause::None) return cause;
    // The rest is read only where it may matter.
    const std::string unread =
        tables == 1 || ZeroTailPossible(read, kept.FileFields()) ? Unread(in) : std::string();
    recovery.ZeroTail = ZeroTail(unread, read, kept.FileFields(), recordCount);
    if (recovery.ZeroTail == 0) tellUncounted(read.Past + unread);
    return TErrorCause::None;
  }

  const int64_t base = fileSize >= 0 && in.Remaining() >= 0 ? fileSize - in.Remaining() : 0;
  THeldBytes& held = builder.Hold(lowFirst, SkippedBefore(kept));
  const std::string_view bytes = Rest(in, held);
  // A whole table loads as it does without a rescue, unless it holds blank
  // runs of zeros (a zeroed tail among them) or of 0xFF, which a rescue
  // takes for damage, or whole records run on after it, which mean its
  // count is damaged.
  const size_t fileFields = kept.FileFields();
  if (FindZeroRuns(bytes, ShortestZeroRun(fileFields)).empty() &&
      FindRuns(bytes, '\xFF', kShortestFFRun).empty()) {
    THeldRecordMaker maker(held, bytes.data(), builder);
    size_t recordsEnd = 0;
    if (WholeRecords(bytes, recordCount, fileFields, lowFirst,
                     [&maker, &recordsEnd](size_t begin, size_t end) {
                       maker.Add(begin, end);
                       recordsEnd = end;
                     })) {
      maker.Finish();
      tellUncounted(bytes.substr(recordsEnd));
      if (recovery.Uncounted == 0 || recovery.UncountedFields != fileFields) {
        table.GoLast();
        return TErrorCause::None;
      }
      // The rescue reads them: more rows than the head counts tell it.
      recovery.Uncounted = 0;
    }
    builder.DropRecords();
  }
  const TRecovered found =
      RecoverRecords(bytes, recordCount, fileFields, lowFirst,
                     fileSize >= 0 ? fileSize : std::numeric_limits<int64_t>::max(), tables > 1);
  FillRecovered(bytes, found.Records, held, builder);
  table.GoLast();
  // Copies, in a table of their own, which holds no bytes of the catalog's.
  if (!found.SetAside.empty()) {
    CopyRecords(bytes, found.SetAside, kept, lowFirst, builder.SetAside());
  }
  recovery.Damage = found.Stretches;
  for (TDamagedStretch& stretch : recovery.Damage) {
    stretch.From += base;
    stretch.To += base;
  }
  return TErrorCause::None;
}

}  // namespace qrl2
