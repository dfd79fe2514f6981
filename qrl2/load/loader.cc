#include "qrl2/load/loader.h"

#include <cstring>
#include <vector>

#include "platform/files.h"
#include "qrl2/load/batch_loader.h"
#include "qrl2/load/reader.h"
#include "qrl2/load/record_layout.h"
#include "qrl2/qrl2.h"

namespace qrl2 {
namespace {

TErrorCause CauseOf(TQrl2Reader::TError error) {
  return error == TQrl2Reader::TError::BadStringLength ? TErrorCause::BadStringLength
                                                       : TErrorCause::EndOfFile;
}

}  // namespace

TErrorCause LoadTable(platform::TByteSource& source, const TLoadPlan& plan, TQrl2& table) {
  TQrl2Reader in(source, TQrl2Reader::BufferSizeFor(source));
  auto readFailed = [&in]() { return in.Error() != TQrl2Reader::TError::None; };

  const unsigned char* signature = in.Take(3);
  if (signature == nullptr || std::memcmp(signature, "QRL", 3) != 0) {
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
  if (!in.CanHold(fields, kFieldTypeSize + kLengthSize) ||
      !in.CanHold(recordCount, static_cast<int64_t>(kRecordPrefixSize) +
                                   fields * static_cast<int64_t>(kLengthSize))) {
    return CauseOf(in.Error());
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

  if (plan.BatchBytes > 0) {
    std::vector<size_t> kept;
    for (size_t p = 0; p < fieldOf.size(); ++p) {
      if (fieldOf[p] != 0) kept.push_back(p);
    }
    const TQrl2Reader::TError error =
        LoadRecordsInBatches(in, recordCount, fieldOf.size(), kept, table, plan);
    if (error != TQrl2Reader::TError::None) return CauseOf(error);
    table.GoLast();
    return TErrorCause::None;
  }
  for (int32_t r = 0; r < recordCount; ++r) {
    in.ReadLong();
    if (readFailed()) return CauseOf(in.Error());
    // The values of kept fields go into the record as they are read; those
    // of refused fields are read and dropped. After a failed read the values
    // are empty, and the caller drops the table.
    size_t field = 0;
    table.AddRecordOf([&](int32_t) {
      for (;;) {
        std::string_view value = in.ReadString();
        if (fieldOf[field++] != 0) return value;
      }
    });
    for (; field < fieldOf.size(); ++field) in.ReadString();
    if (readFailed()) return CauseOf(in.Error());
  }
  return TErrorCause::None;
}

}  // namespace qrl2
