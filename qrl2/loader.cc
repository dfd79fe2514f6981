// Loading the first table of a database file into a TQrl2.
#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "qrl2/qrl2.h"
#include "qrl2/reader.h"

namespace qrl2 {
namespace {

// The smallest size in the file of a field descriptor (type byte and string
// length) and of a record's prefix and of each of its values.
constexpr int64_t kMinFieldSize = 5;
constexpr int64_t kRecordPrefixSize = 4;
constexpr int64_t kMinValueSize = 4;

const char* ReadErrorText(TQrl2Reader::TError error) {
  return error == TQrl2Reader::TError::BadStringLength ? "6-Invalid string length"
                                                       : "5-Unexpected end of file";
}

}  // namespace

bool TQrl2::LoadFromFile(const std::string& fileName) {
  ClearError();
  std::unique_ptr<platform::TByteSource> file = platform::OpenInputFile(fileName);
  if (!file) {
    SetError(kCannotOpen, "4-Unable to open file for reading");
    return false;
  }
  return LoadFromSource(*file);
}

bool TQrl2::LoadFromSource(platform::TByteSource& source) {
  return LoadFromSource(source, TLoadPlan::For(source.Remaining()));
}

bool TQrl2::LoadFromSource(platform::TByteSource& source, const TLoadPlan& plan) {
  ClearError();
  TQrl2Reader in(source, TQrl2Reader::BufferSizeFor(source));
  auto refuse = [this](const char* text) {
    SetError(kInvalidDatabase, text);
    return false;
  };
  auto readFailed = [&in]() { return in.Error() != TQrl2Reader::TError::None; };

  const unsigned char* signature = in.Take(3);
  if (signature == nullptr || std::memcmp(signature, "QRL", 3) != 0) {
    return refuse("1-File's Signature must be QRL");
  }
  in.ReadByte();
  in.ReadByte();
  in.SetByteOrder(in.ReadByte());
  uint16_t tables = in.ReadWord();
  if (readFailed()) return refuse(ReadErrorText(in.Error()));
  if (tables < 1) return refuse("2-number of tables must be at least 1");
  in.ReadWord();
  uint16_t blockType = in.ReadWord();
  if (readFailed()) return refuse(ReadErrorText(in.Error()));
  if (blockType != 0) return refuse("3-First Block must be a TABLE");

  // The table is read into a fresh object and takes its place only when the
  // whole file has been read, so a damaged file leaves the earlier content.
  TQrl2 loaded;
  in.ReadLong();
  in.ReadWord();
  loaded.SetTableName(in.ReadFirstString());
  int32_t fieldCount = in.ReadLong();
  int32_t recordCount = in.ReadLong();
  int64_t fields = fieldCount > 0 ? fieldCount : 0;
  if (!in.CanHold(fields, kMinFieldSize) ||
      !in.CanHold(recordCount, kRecordPrefixSize + fields * kMinValueSize)) {
    return refuse(ReadErrorText(in.Error()));
  }

  // The table's field number for each field of the file; 0 where AddField
  // refused the name, so that the values of later fields keep their columns.
  std::vector<int32_t> fieldOf;
  for (int64_t p = 1; p <= fields; ++p) {
    bool isFloat = in.ReadByte() == 1;
    std::string_view name = in.ReadString();
    if (readFailed()) return refuse(ReadErrorText(in.Error()));
    int32_t kept = loaded.AddField(name) ? loaded.FieldNames().Count() : 0;
    loaded.SetFieldType(kept, isFloat ? "FLOAT" : "STRING");
    fieldOf.push_back(kept);
  }

  if (plan.BatchBytes > 0) {
    // Records made here and filled by the thread that holds `arena`.
    class TSink final : public TRecordSink {
     public:
      explicit TSink(TQrl2& table) : Table_(table) {}
      TKListArena& AddArena() override {
        Table_.FillArenas_.push_back(std::make_unique<TKListArena>());
        return *Table_.FillArenas_.back();
      }
      TKStringList& AddRecordIn(TKListArena& arena) override {
        const TKItem ref = Table_.ValueArena_->New<TKStringList>(&arena);
        Table_.Records_->Add(ref);
        return *Table_.ValueArena_->At<TKStringList>(ref);
      }

     private:
      TQrl2& Table_;
    } sink(loaded);
    std::vector<size_t> kept;
    for (size_t p = 0; p < fieldOf.size(); ++p) {
      if (fieldOf[p] != 0) kept.push_back(p);
    }
    const TQrl2Reader::TError error =
        LoadRecordsInBatches(in, recordCount, fieldOf.size(), kept, sink, plan);
    if (error != TQrl2Reader::TError::None) return refuse(ReadErrorText(error));
    loaded.GoLast();
  } else {
    for (int32_t r = 0; r < recordCount; ++r) {
      in.ReadLong();
      if (readFailed()) return refuse(ReadErrorText(in.Error()));
      // The values of kept fields go into the record as they are read; those
      // of refused fields are read and dropped. After a failed read the values
      // are empty, and the table is dropped below.
      size_t field = 0;
      loaded.AddRecordOf([&](int32_t) {
        for (;;) {
          std::string_view value = in.ReadString();
          if (fieldOf[field++] != 0) return value;
        }
      });
      for (; field < fieldOf.size(); ++field) in.ReadString();
      if (readFailed()) return refuse(ReadErrorText(in.Error()));
    }
  }

  SwapContent(loaded);
  return true;
}

}  // namespace qrl2
