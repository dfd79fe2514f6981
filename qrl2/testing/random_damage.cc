#include "qrl2/testing/random_damage.h"

#include <algorithm>
#include <utility>

#include "qrl2/testing/fixtures.h"

namespace qrl2::testing {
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
  TFileBuilder record;
  record.Prefix();
  for (const std::string& value : values) record.String(value);
  return record.Bytes();
}

}  // namespace

TRandomDamage RandomDamage(const uint8_t* data, size_t size) {
  TInput in(data, size);
  const size_t fields = 1 + in.Next() % 4;
  const size_t records = 3 + in.Next() % 30;
  const uint32_t shapedEvery = 4 + in.Next() % 60;  // Every so many values hold records.
  TTable table{"Fuzzed", {}, {}};
  for (size_t f = 0; f < fields; ++f) {
    table.Fields.push_back({"F" + std::to_string(f), static_cast<uint8_t>(f % 2)});
  }
  TTable other = table;  // Another catalog of the same layout.
  uint32_t noise = in.Next16() + 1;
  for (size_t r = 0; r < records; ++r) {
    std::vector<std::string> values;
    std::vector<std::string> otherValues;
    for (size_t f = 0; f < fields; ++f) {
      noise = noise * 1103515245u + 12345u;
      std::string value = "v" + std::to_string(r) + "." + std::to_string(f);
      value += std::string((noise >> 16) % 16, static_cast<char>('a' + r % 26));
      otherValues.push_back("w" + value);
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
    other.Records.push_back(otherValues);
  }
  const TRescueCatalog catalog = CatalogOf(table);
  const std::string otherBytes = CatalogOf(other).Bytes;
  // The bytes that frame each value holding records: its length and label.
  std::vector<std::pair<size_t, size_t>> frames;
  for (size_t r = 0; r < records; ++r) {
    size_t pos = catalog.RecordStarts[r] + 4;
    for (const std::string& value : table.Records[r]) {
      if (value.rfind("export ", 0) == 0) frames.emplace_back(pos, pos + 4 + value.find(':') + 1);
      pos += 4 + value.size();
    }
  }
  TRandomDamage damage;
  damage.Whole = catalog.Bytes;
  damage.Count = static_cast<int32_t>(records);
  damage.RecordsAt = catalog.RecordStarts.front();
  damage.Fields = fields;
  // A value that holds records weighs as damage, and the records in it read
  // as records where damage lies near.
  damage.Promised = frames.empty();
  auto damaged = [&](size_t from, size_t to) {
    for (const auto& [begin, end] : frames) {
      damage.Unframed = damage.Unframed || (from < end && begin < to);
    }
  };
  // A block read back as zeros reads so whatever else damaged its bytes:
  // other damage leaves such blocks whole, and a cut leaves a block of one.
  std::vector<std::pair<size_t, size_t>> zeroed;
  auto inZeros = [&](size_t from, size_t to) {
    for (const auto& [begin, end] : zeroed) {
      if (from < end && begin < to) return true;
    }
    return false;
  };
  std::string& bytes = damage.Bytes;
  bytes = catalog.Bytes;
  const size_t recordsStart = catalog.RecordStarts.front();
  while (!in.Ended() && bytes.size() > recordsStart + 1) {
    const uint32_t kind = in.Next() % 10;
    const size_t span = bytes.size() - recordsStart;
    const size_t at = recordsStart + (static_cast<size_t>(in.Next16()) << 8 | in.Next()) % span;
    const size_t length = in.Next16();
    switch (kind) {
      case 0: {
        // Never less than a disk's block into a zeroed one.
        bool inBlock = false;
        for (const auto& [begin, end] : zeroed) inBlock |= begin < at && at < begin + 512;
        if (!inBlock) bytes.resize(at);
        break;
      }
      case 1:
        // A disk's block or more, read back as zeros: never fewer than 512.
        if (bytes.size() - at >= 512) {
          const size_t count = std::min(bytes.size() - at, 512 + length % 3584);
          bytes.replace(at, count, count, '\0');
          damaged(at, at + count);
          zeroed.emplace_back(at, at + count);
        }
        break;
      case 2: {
        // A length that cannot be, in the record that holds `at`.
        size_t r = 0;
        while (r + 1 < catalog.RecordStarts.size() && catalog.RecordStarts[r + 1] <= at) ++r;
        const size_t pos = catalog.RecordStarts[r] + 4;
        if (pos + 4 <= bytes.size() && !inZeros(pos + 3, pos + 4)) {
          bytes[pos + 3] = static_cast<char>(0x80 | (length & 0x7F));
          damaged(pos + 3, pos + 4);
        }
        break;
      }
      case 3: {
        const size_t count = std::min(bytes.size() - at, 16 + length % 512);
        if (inZeros(at, at + count)) break;
        bytes.replace(at, count, count, '\xFF');
        damaged(at, at + count);
        break;
      }
      case 4: {
        const size_t count = std::min(bytes.size() - at, 8 + length % 248);
        if (inZeros(at, at + count)) break;
        for (size_t i = at; i < at + count; ++i) {
          noise = noise * 1103515245u + 12345u;
          bytes[i] = static_cast<char>(noise >> 16);
        }
        damaged(at, at + count);
        break;
      }
      case 9: {
        // A bit of the length of the value that holds `at`, or of the next.
        size_t r = 0;
        while (r + 1 < catalog.RecordStarts.size() && catalog.RecordStarts[r + 1] <= at) ++r;
        const size_t pos = catalog.RecordStarts[r] + 4 + 4 * (length % fields);
        if (pos + 4 <= bytes.size())
          bytes[pos + length / 8 % 2] ^= static_cast<char>(1 << length % 8);
        damage.Promised = false;
        damaged(pos, pos + 4);
        break;
      }
      default: {
        // Bytes moved as file systems move them: from another catalog,
        // copied, dropped, or swapped with the next as many.
        const size_t count = std::min(bytes.size() - at, 16 + length % 496);
        if (kind == 5 && at + count <= otherBytes.size()) {
          bytes.replace(at, count, otherBytes, at, count);
        } else if (kind == 6) {
          bytes.insert(at + count, bytes.substr(at, count));
        } else if (kind == 7) {
          bytes.erase(at, count);
        } else if (at + 2 * count <= bytes.size()) {
          bytes.replace(at, 2 * count, bytes.substr(at + count, count) + bytes.substr(at, count));
        }
        damage.Promised = false;
        damaged(at, at + 2 * count);
        break;
      }
    }
  }
  // The values as the table holds them: up to their first zero byte. A
  // record whose lengths damage left as they were holds the text its bytes
  // now hold: a changed byte of a value's text reads whole.
  std::vector<std::vector<std::string>>& original = damage.Records;
  original = table.Records;
  for (size_t r = 0; r < records; ++r) {
    std::vector<std::string> now;
    for (size_t f = 0, pos = catalog.RecordStarts[r] + 4; f < fields; ++f) {
      const size_t length = table.Records[r][f].size();
      if (pos + 4 + length > bytes.size() || bytes.compare(pos, 4, catalog.Bytes, pos, 4) != 0) {
        break;
      }
      now.push_back(bytes.substr(pos + 4, length));
      pos += 4 + length;
    }
    if (now.size() == fields) original[r] = now;
    if (catalog.RecordStarts[r] < bytes.size()) damage.BeforeTheEnd = r + 1;
    for (std::string& value : original[r]) value = value.substr(0, value.find('\0'));
  }
  return damage;
}

}  // namespace qrl2::testing
