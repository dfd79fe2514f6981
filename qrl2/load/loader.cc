#include "qrl2/load/loader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/files.h"
#include "qrl2/load/batch_loader.h"
#include "qrl2/load/reader.h"
#include "qrl2/load/record_layout.h"
#include "qrl2/qrl2.h"
#include "util/memory_source.h"

namespace qrl2 {
namespace {

TErrorCause CauseOf(TQrl2Reader::TError error) {
  return error == TQrl2Reader::TError::BadStringLength ? TErrorCause::BadStringLength
                                                       : TErrorCause::EndOfFile;
}

// The same failure among the records.
TErrorCause RecordCauseOf(TQrl2Reader::TError error) {
  return error == TQrl2Reader::TError::BadStringLength ? TErrorCause::RecordBadLength
                                                       : TErrorCause::RecordsCut;
}

// Whether the input can still hold `recordCount` records of `fields` values,
// each at its smallest.
bool CanHoldRecords(TQrl2Reader& in, int32_t recordCount, int64_t fields) {
  return in.CanHold(recordCount, static_cast<int64_t>(kRecordPrefixSize) +
                                     fields * static_cast<int64_t>(kLengthSize));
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

// Fills `table` with the records that `spans` of `bytes` hold whole, the
// values of the file fields that `fieldOf` keeps.
void FillRecovered(std::string_view bytes, const std::vector<TRecordSpan>& spans,
                   const std::vector<int32_t>& fieldOf, bool lowFirst, TQrl2& table) {
  const char* const end = bytes.data() + bytes.size();
  for (const TRecordSpan& span : spans) {
    const char* p = bytes.data() + span.Begin + kRecordPrefixSize;
    size_t field = 0;
    table.AddRecordOf([&](int32_t) {
      for (;;) {
        const uint32_t length = LengthAt(p, lowFirst);
        const char* text = p + kLengthSize;
        p = text + length;
        if (fieldOf[field++] != 0) {
          return TQrl2Reader::TextUpToZero(text, length, static_cast<size_t>(end - text));
        }
      }
    });
  }
}

// Reads `recordCount` records into `table`, the values of the file fields
// that `fieldOf` keeps, shared out as `plan` says.
TErrorCause LoadRecords(TQrl2Reader& in, int32_t recordCount, const std::vector<int32_t>& fieldOf,
                        const TLoadPlan& plan, TQrl2& table) {
  auto readFailed = [&in]() { return in.Error() != TQrl2Reader::TError::None; };
  if (plan.BatchBytes > 0) {
    std::vector<size_t> kept;
    for (size_t p = 0; p < fieldOf.size(); ++p) {
      if (fieldOf[p] != 0) kept.push_back(p);
    }
    const TQrl2Reader::TError error =
        LoadRecordsInBatches(in, recordCount, fieldOf.size(), kept, table, plan);
    if (error != TQrl2Reader::TError::None) return RecordCauseOf(error);
    table.GoLast();
    return TErrorCause::None;
  }
  // Nearly always every field is kept, and each value then goes into the
  // record as it is read, without asking which field it belongs to.
  const bool allKept = std::find(fieldOf.begin(), fieldOf.end(), 0) == fieldOf.end();
  for (int32_t r = 0; r < recordCount; ++r) {
    in.ReadLong();
    if (readFailed()) return RecordCauseOf(in.Error());
    // The values of kept fields go into the record as they are read; those
    // of refused fields are read and dropped. After a failed read the values
    // are empty, and the caller drops the table.
    if (allKept) {
      table.AddRecordOf([&in](int32_t) { return in.ReadString(); });
    } else {
      size_t field = 0;
      table.AddRecordOf([&](int32_t) {
        for (;;) {
          std::string_view value = in.ReadString();
          if (fieldOf[field++] != 0) return value;
        }
      });
      for (; field < fieldOf.size(); ++field) in.ReadString();
    }
    if (readFailed()) return RecordCauseOf(in.Error());
  }
  return TErrorCause::None;
}

}  // namespace

TErrorCause LoadTable(platform::TByteSource& source, const TLoadPlan& plan, TQrl2& table,
                      TRecovery* recovery) {
  const int64_t fileSize = source.Remaining();
  TQrl2Reader in(source, TQrl2Reader::BufferSizeFor(source));
  auto readFailed = [&in]() { return in.Error() != TQrl2Reader::TError::None; };

  const unsigned char* signature = in.Take(kSignature.size());
  if (signature == nullptr || std::memcmp(signature, kSignature.data(), kSignature.size()) != 0) {
    return TErrorCause::NotACatalog;
  }
  in.ReadByte();
  in.ReadByte();
  in.SetByteOrder(in.ReadByte());
  uint16_t tables = in.ReadWord();
  if (readFailed()) return CauseOf(in.Error());
  if (tables < 1) return TErrorCause::NoTables;
  in.ReadWord();
  uint16_t blockType = in.ReadWord();
  if (readFailed()) return CauseOf(in.Error());
  if (blockType != 0) return TErrorCause::FirstBlockNotTable;

  in.ReadLong();
  in.ReadWord();
  table.SetTableName(in.ReadFirstString());
  int32_t fieldCount = in.ReadLong();
  int32_t recordCount = in.ReadLong();
  int64_t fields = fieldCount > 0 ? fieldCount : 0;
  if (!in.CanHold(fields, kFieldTypeSize + kLengthSize)) return CauseOf(in.Error());
  // A rescue reads what records there are, however many the head promised.
  if (recovery == nullptr && !CanHoldRecords(in, recordCount, fields)) {
    return RecordCauseOf(in.Error());
  }

  // The table's field number for each field of the file; 0 where AddField
  // refused the name, so that the values of later fields keep their columns.
  std::vector<int32_t> fieldOf;
  for (int64_t p = 1; p <= fields; ++p) {
    bool isFloat = in.ReadByte() == 1;
    std::string_view name = in.ReadString();
    if (readFailed()) return CauseOf(in.Error());
    int32_t kept = table.AddField(name) ? table.FieldNames().Count() : 0;
    table.SetFieldType(kept, isFloat ? "FLOAT" : "STRING");
    fieldOf.push_back(kept);
  }

  if (recovery != nullptr) {
    const int64_t base = fileSize >= 0 && in.Remaining() >= 0 ? fileSize - in.Remaining() : 0;
    const std::string bytes = Rest(in);
    recovery->Expected = std::max(recordCount, 0);
    // A whole table loads as it does without a rescue, on every processor.
    util::TMemorySource held(bytes);
    TQrl2Reader again(held, TQrl2Reader::BufferSizeFor(held));
    again.SetLengthsLowFirst(in.LengthsLowFirst());
    if (CanHoldRecords(again, recordCount, fields) &&
        LoadRecords(again, recordCount, fieldOf, plan, table) == TErrorCause::None) {
      return TErrorCause::None;
    }
    table.ClearRecords();
    const TRecovered found =
        RecoverRecords(bytes, recordCount, fieldOf.size(), in.LengthsLowFirst(),
                       fileSize >= 0 ? fileSize : std::numeric_limits<int64_t>::max(), tables > 1);
    FillRecovered(bytes, found.Records, fieldOf, in.LengthsLowFirst(), table);
    recovery->Damage = found.Stretches;
    for (TDamagedStretch& stretch : recovery->Damage) {
      stretch.From += base;
      stretch.To += base;
    }
    return TErrorCause::None;
  }
  return LoadRecords(in, recordCount, fieldOf, plan, table);
}

}  // namespace qrl2
