#include "qrl2/testing/fixtures.h"

#include <algorithm>
#include <cstdint>

namespace qrl2::testing {

TTable Movies() {
  return {"Movies",
          {{"Title", 0}, {"Year", 1}, {"Notes", 2}},
          {{"Alpha", "1999", "one\r\ntwo"}, {"Beta", "", "x;y"}}};
}

std::vector<TDamagedFile> DamagedFiles() {
  const std::string good = BuildFile(Movies());
  const TFileBuilder head = TFileBuilder().Head();
  const std::string bigEndian = BuildFile(Movies(), TLayout{0});
  const TFileBuilder bigEndianHead = TFileBuilder(TLayout{0}).Head();
  // One field "A" and one record whose value announces `length` bytes.
  auto valueOfLength = [](const TFileBuilder& start, int32_t length, std::string_view text) {
    return TFileBuilder(start)
        .String("T")
        .Long(1)
        .Long(1)
        .Byte(0)
        .String("A")
        .Prefix()
        .StringWithLength(length, text)
        .Bytes();
  };
  const int32_t kMax = 2147483647;
  return {
      {"empty file", "", "1-File's Signature must be QRL"},
      {"shorter than the signature", "QR", "1-File's Signature must be QRL"},
      {"wrong third letter", "QRX" + good.substr(3), "1-File's Signature must be QRL"},
      {"no tables", TFileBuilder(TLayout{1, 0, 0}).Head().Table(Movies()).Bytes(),
       "2-number of tables must be at least 1"},
      {"first block not a table", TFileBuilder(TLayout{1, 1, 1}).Head().Table(Movies()).Bytes(),
       "3-First Block must be a TABLE"},
      {"ends inside the head", good.substr(0, 9), "5-Unexpected end of file"},
      {"ends before the table name", good.substr(0, 18), "5-Unexpected end of file"},
      {"ends inside a value", good.substr(0, good.size() - 2), "5-Unexpected end of file"},
      {"ends before the last record", good.substr(0, good.size() - 25), "5-Unexpected end of file"},
      {"negative name length", TFileBuilder(head).StringWithLength(-1, "").Long(0).Long(0).Bytes(),
       "6-Invalid string length"},
      {"negative value length", valueOfLength(head, -5, "abc"), "6-Invalid string length"},
      {"2 GiB value", valueOfLength(head, kMax, "2 GiB"), "5-Unexpected end of file"},
      {"2 GiB string", TFileBuilder(head).StringWithLength(kMax, "abc").Bytes(),
       "5-Unexpected end of file"},
      {"2^31-1 fields", TFileBuilder(head).String("T").Long(kMax).Long(0).Bytes(),
       "5-Unexpected end of file"},
      {"2^31-1 records", TFileBuilder(head).String("T").Long(0).Long(kMax).Bytes(),
       "5-Unexpected end of file"},
      {"more records than the bytes can hold",
       TFileBuilder(head)
           .String("T")
           .Long(3)
           .Long(2)
           .Byte(0)
           .String("A")
           .Byte(0)
           .String("B")
           .Byte(0)
           .String("C")
           .Prefix()
           .String("a")
           .Bytes(),
       "5-Unexpected end of file"},
      {"big-endian, ends inside a value", bigEndian.substr(0, bigEndian.size() - 2),
       "5-Unexpected end of file"},
      {"big-endian, 2^31-1 records",
       TFileBuilder(bigEndianHead).String("T").Long(0).Long(kMax).Bytes(),
       "5-Unexpected end of file"},
      {"big-endian, negative value length", valueOfLength(bigEndianHead, -2, ""),
       "6-Invalid string length"},
  };
}

TRescueCatalog RescueCatalog() {
  TRescueCatalog catalog;
  catalog.Table = {"Films", {{"Title", 0}, {"Year", 1}, {"Notes", 0}}, {}};
  TFileBuilder file;
  file.Head().String("Films").Long(3).Long(240);
  for (const TField& field : catalog.Table.Fields) file.Byte(field.TypeCode).String(field.Name);
  for (uint32_t i = 0; i < 240; ++i) {
    std::vector<std::string> record = {
        "Film " + std::to_string(i), std::to_string(1900 + i % 120),
        i % 5 == 0 ? "" : std::string(20 + (i * 37) % 180, static_cast<char>('a' + i % 26))};
    catalog.RecordStarts.push_back(file.Bytes().size());
    file.Prefix();
    for (const std::string& value : record) file.String(value);
    catalog.Table.Records.push_back(record);
  }
  catalog.Bytes = file.Bytes();
  catalog.RecordStarts.push_back(catalog.Bytes.size());
  return catalog;
}

std::vector<TRescueCase> RescueCases() {
  const TRescueCatalog catalog = RescueCatalog();
  const std::string& good = catalog.Bytes;
  const std::vector<size_t>& at = catalog.RecordStarts;
  const size_t last = at.size() - 2;
  // The record that holds byte `offset`.
  auto recordAt = [&at](size_t offset) {
    size_t r = 0;
    while (r + 1 < at.size() && at[r + 1] <= offset) ++r;
    return r;
  };
  // `good` with the length of record r's field f (from 0) set to `length`.
  auto withLength = [&](size_t r, int f, uint32_t length) {
    std::string bytes = good;
    size_t pos = at[r] + 4;
    for (int i = 0; i < f; ++i) {
      pos += 4 + (static_cast<unsigned char>(bytes[pos]) |
                  static_cast<size_t>(static_cast<unsigned char>(bytes[pos + 1])) << 8);
    }
    for (int b = 0; b < 4; ++b)
      bytes[pos + static_cast<size_t>(b)] = static_cast<char>(length >> (8 * b));
    return bytes;
  };
  auto lengthOf = [&](size_t r, int f) {
    size_t pos = at[r] + 4;
    for (int i = 0; i < f; ++i) pos += 4u + static_cast<unsigned char>(good[pos]);
    return static_cast<uint32_t>(static_cast<unsigned char>(good[pos]));
  };
  std::vector<TRescueCase> cases = {
      {"cut at a record's start", good.substr(0, at[100]), 100, 100, true},
      {"cut just after a record's start", good.substr(0, at[100] + 1), 100, 100, true},
      {"cut inside a length", good.substr(0, at[100] + 6), 100, 100, true},
      {"cut inside the last value", good.substr(0, at[101] - 2), 100, 100, true},
      {"cut inside the last record", good.substr(0, at[last + 1] - 1), last, last, true},
      {"a negative length", withLength(100, 1, 0xFFFFFFFB), 100, 100},
      {"a huge length", withLength(100, 2, 0x7FFFFF00), 100, 100},
      {"a length a little too long", withLength(100, 2, lengthOf(100, 2) + 3), 100, 100},
      {"a length a little too short", withLength(100, 2, lengthOf(100, 2) - 3), 100, 100},
      {"damage in the first record", withLength(0, 0, 0xFFFFFFF0), 0, 0},
      {"damage in the last record", withLength(last, 0, 0xFFFFFFF0), last, last},
  };
  {
    std::string zeroed = good;
    const size_t from = at[60] + 17;
    std::fill(zeroed.begin() + static_cast<std::ptrdiff_t>(from),
              zeroed.begin() + static_cast<std::ptrdiff_t>(from + 512), '\0');
    cases.push_back({"a zeroed 512-byte block", zeroed, recordAt(from), recordAt(from + 511)});
  }
  {
    std::string overwritten = good;
    const size_t from = at[120] + 9;
    uint32_t noise = 12345;
    for (size_t i = from; i < from + 4096; ++i) {
      noise = noise * 1103515245u + 12345u;
      overwritten[i] = static_cast<char>(noise >> 24);
    }
    cases.push_back(
        {"an overwritten 4 KB block", overwritten, recordAt(from), recordAt(from + 4095)});
  }
  {
    std::string inserted = good;
    inserted.insert(at[150] + 13, "INSERT!");
    cases.push_back({"inserted bytes", inserted, 150, 150});
    std::string deleted = good;
    deleted.erase(at[150] + 13, 5);
    cases.push_back({"deleted bytes", deleted, 150, 150});
  }
  return cases;
}

}  // namespace qrl2::testing
