#include "qrl2/load/loader.h"

#include <algorithm>
#include <cstring>
#include <limits>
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
#include "util/memory_source.h"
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

// Reads the rest of the input, the records' bytes, into memory.
std::string Rest(TQrl2Reader& in) {
  std::string rest;
  const int64_t left = in.Remaining();
  if (left > 0) rest.reserve(static_cast<size_t>(left));
  char piece[1 << 16];
  for (size_t n; (n = in.ReadRaw(piece, sizeof piece)) > 0;) rest.append(piece, n);
  return rest;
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

// Fills `table` with the records that `spans` of `bytes` hold whole, the
// values of the file fields that `kept` keeps.
void FillRecovered(std::string_view bytes, const std::vector<TRecordSpan>& spans,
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
        tables == 1 || ZeroTailPossible(read, kept.FileFields()) ? Rest(in) : std::string();
    recovery.ZeroTail = ZeroTail(unread, read, kept.FileFields(), recordCount);
    if (recovery.ZeroTail == 0) tellUncounted(read.Past + unread);
    return TErrorCause::None;
  }

  const int64_t base = fileSize >= 0 && in.Remaining() >= 0 ? fileSize - in.Remaining() : 0;
  const std::string bytes = Rest(in);
  // A whole table loads as it does without a rescue, on every processor,
  // unless it holds runs of zeros (a zeroed tail among them), which a
  // rescue takes for damage.
  util::TMemorySource held(bytes);
  TQrl2Reader again(held, TQrl2Reader::BufferSizeFor(held));
  again.SetLengthsLowFirst(in.LengthsLowFirst());
  if (CanHoldRecords(again, recordCount, fields) &&
      LoadRecords(again, recordCount, kept, table, builder, plan, read) == TErrorCause::None &&
      FindZeroRuns(bytes, ShortestZeroRun(kept.FileFields())).empty()) {
    tellUncounted(std::string_view(bytes).substr(static_cast<size_t>(read.RecordsEnd)));
    if (recovery.Uncounted == 0 || recovery.UncountedFields != kept.FileFields()) {
      return TErrorCause::None;
    }
    // The rescue reads them: more rows than the head counts tell it.
    recovery.Uncounted = 0;
  }
  table.ClearRecords();
  const TRecovered found =
      RecoverRecords(bytes, recordCount, kept.FileFields(), in.LengthsLowFirst(),
                     fileSize >= 0 ? fileSize : std::numeric_limits<int64_t>::max(), tables > 1);
  FillRecovered(bytes, found.Records, kept, in.LengthsLowFirst(), table);
  if (!found.SetAside.empty()) {
    FillRecovered(bytes, found.SetAside, kept, in.LengthsLowFirst(), builder.SetAside());
  }
  recovery.Damage = found.Stretches;
  for (TDamagedStretch& stretch : recovery.Damage) {
    stretch.From += base;
    stretch.To += base;
  }
  return TErrorCause::None;
}

}  // namespace qrl2
