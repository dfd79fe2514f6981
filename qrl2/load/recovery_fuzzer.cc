// Damages a generated catalog as disks and copies do, as the input says, and
// checks that the rescue keeps its promise: every row written is a record of
// the catalog, every record lost lies in or beside a stretch told.
//
// The input's first bytes choose the catalog: its fields, its records, and
// which values hold records of the same table; the rest, five bytes at a
// time, each damage: a cut, a block of zeros, a length that cannot be, a
// block of bytes of 0xFF.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "qrl2/load/batch_loader.h"
#include "qrl2/qrl2.h"
#include "qrl2/testing/fixtures.h"
#include "qrl2/testing/rescue_promise.h"
#include "util/memory_source.h"

namespace {

class TInput {
 public:
  TInput(const uint8_t* data, size_t size) : Data_(data), Size_(size) {}
  uint32_t Next() { return At_ < Size_ ? Data_[At_++] : 0; }
  uint32_t Next16() { return Next() | Next() << 8; }
  bool Ended() const { return At_ >= Size_; }

 private:
  const uint8_t* Data_;
  size_t Size_;
  size_t At_ = 0;
};

std::string RecordBytes(const std::vector<std::string>& values) {
  qrl2::testing::TFileBuilder record;
  record.Prefix();
  for (const std::string& value : values) record.String(value);
  return record.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TInput in(data, size);
  const size_t fields = 1 + in.Next() % 4;
  const size_t records = 5 + in.Next() % 120;
  const uint32_t shapedEvery = 2 + in.Next() % 20;  // Every so many values hold records.
  qrl2::testing::TTable table{"Fuzzed", {}, {}};
  for (size_t f = 0; f < fields; ++f) {
    table.Fields.push_back({"F" + std::to_string(f), static_cast<uint8_t>(f % 2)});
  }
  uint32_t noise = in.Next16() + 1;
  for (size_t r = 0; r < records; ++r) {
    std::vector<std::string> values;
    for (size_t f = 0; f < fields; ++f) {
      noise = noise * 1103515245u + 12345u;
      std::string value = "v" + std::to_string(r) + "." + std::to_string(f);
      value += std::string((noise >> 16) % 40, static_cast<char>('a' + r % 26));
      if ((noise >> 8) % shapedEvery == 0) {
        // A value that holds records of the same layout, without zero bytes
        // before them, so that the table holds them whole.
        std::string shaped = "export " + std::to_string(r) + "." + std::to_string(f) + ":";
        for (int i = 0; i < 5; ++i) {
          shaped += RecordBytes(std::vector<std::string>(fields, "x" + std::to_string(i)));
        }
        value = shaped;
      }
      values.push_back(value);
    }
    table.Records.push_back(values);
  }
  const qrl2::testing::TRescueCatalog catalog = qrl2::testing::CatalogOf(table);
  std::string bytes = catalog.Bytes;
  const size_t recordsStart = catalog.RecordStarts.front();
  while (!in.Ended() && bytes.size() > recordsStart + 1) {
    const uint32_t kind = in.Next() % 4;
    const size_t span = bytes.size() - recordsStart;
    const size_t at = recordsStart + (static_cast<size_t>(in.Next16()) << 8 | in.Next()) % span;
    const size_t length = in.Next16();
    switch (kind) {
      case 0:
        bytes.resize(at);
        break;
      case 1:
        // A disk's block or more, read back as zeros: never fewer than 512.
        if (bytes.size() - at >= 512) {
          bytes.replace(at, std::min(bytes.size() - at, 512 + length % 3584),
                        std::min(bytes.size() - at, 512 + length % 3584), '\0');
        }
        break;
      case 2: {
        // A length that cannot be, in the record that holds `at`.
        size_t r = 0;
        while (r + 1 < catalog.RecordStarts.size() && catalog.RecordStarts[r + 1] <= at) ++r;
        const size_t pos = catalog.RecordStarts[r] + 4;
        if (pos + 4 <= bytes.size()) {
          bytes[pos + 3] = static_cast<char>(0x80 | (length & 0x7F));
        }
        break;
      }
      default:
        bytes.replace(at, std::min(bytes.size() - at, 64 + length % 960),
                      std::min(bytes.size() - at, 64 + length % 960), '\xFF');
        break;
    }
  }
  // The values as the table holds them: up to their first zero byte.
  std::vector<std::vector<std::string>> original = table.Records;
  for (auto& record : original) {
    for (std::string& value : record) value = value.substr(0, value.find('\0'));
  }
  if (const char* dump = std::getenv("DUMP")) {
    FILE* f = std::fopen((std::string(dump) + ".damaged.cvt").c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    f = std::fopen((std::string(dump) + ".whole.cvt").c_str(), "wb");
    std::fwrite(catalog.Bytes.data(), 1, catalog.Bytes.size(), f);
    std::fclose(f);
    for (size_t s : catalog.RecordStarts) std::fprintf(stderr, "start %zu\n", s);
  }
  qrl2::TQrl2 rescued;
  util::TMemorySource source(bytes);
  if (!rescued.LoadFromSource(source, qrl2::TLoadPlan{}, true)) return 0;  // The head is gone.
  const std::string broken =
      qrl2::testing::BrokenPromise(original, static_cast<int32_t>(records), rescued);
  if (!broken.empty()) {
    std::fprintf(stderr, "%s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
