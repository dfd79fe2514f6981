#include "qrl2/testing/fixtures.h"

#include <algorithm>
#include <cstdint>

namespace qrl2::testing {

TTable Movies() {
  // The first record takes 33 bytes (prefix 4, then 4 + 5, 4 + 4 and 4 + 8) and the second 23; the
  // cuts in DamagedFiles count on these sizes.
  return {"Movies",
          {{"Title", 0}, {"Year", 1}, {"Notes", 2}},
          {{"Alpha", "1999", "one\r\ntwo"}, {"Beta", "", "x;y"}}};
}

std::vector<TDamagedFile> DamagedFiles() {
  const std::string good = BuildFile(Movies());
  // Head returns a reference to the temporary, so the builder is copied here. The cases copy it
  // again before they append, which keeps this one at 18 bytes.
  const TFileBuilder head = TFileBuilder().Head();
  const std::string bigEndian = BuildFile(Movies(), TLayout{0});
  const TFileBuilder bigEndianHead = TFileBuilder(TLayout{0}).Head();
  // One field "A" and one record whose value announces `length` bytes.
  auto valueOfLength = [](const TFileBuilder& start, int32_t length, std::string_view text) {
    // The counts and the descriptor are valid, so the announced length is the only thing that can
    // be wrong.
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
  // Cutting 2 bytes ends inside the last note; cutting 25 takes the last record's 23 and the end
  // of the note before it. A record without fields is still a 4-byte prefix, so 2^31-1 of them
  // need bytes that are not there.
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

// Writes the same pieces in the same order as TFileBuilder::Table, spelled out so that the
// position before each prefix can be noted. The two must change together.
TRescueCatalog CatalogOf(const TTable& table, const TLayout& layout, const std::string& after) {
  TRescueCatalog catalog;
  catalog.Table = table;
  TFileBuilder file(layout);
  file.Head().String(table.Name).Long(static_cast<int32_t>(table.Fields.size()));
  file.Long(static_cast<int32_t>(table.Records.size()));
  for (const TField& field : table.Fields) file.Byte(field.TypeCode).String(field.Name);
  for (const std::vector<std::string>& record : table.Records) {
    catalog.RecordStarts.push_back(file.Bytes().size());
    file.Prefix();
    for (const std::string& value : record) file.String(value);
  }
  // One entry more than there are records, taken before `after` is added, so record r ends at
  // RecordStarts[r + 1] even when it is the last.
  catalog.RecordStarts.push_back(file.Bytes().size());
  catalog.Bytes = file.Bytes() + after;
  return catalog;
}

namespace {

// Films numbered from `first`, whose values are unique, some empty, the
// notes of many lengths.
TTable Films(uint32_t count, uint32_t first = 0) {
  TTable table{"Films", {{"Title", 0}, {"Year", 1}, {"Notes", 0}}, {}};
  // Film 101 gets a note of 157 letters (20 + 3737 % 180), film 100 an empty one. The damage cases
  // choose their records by this.
  for (uint32_t i = first; i < first + count; ++i) {
    table.Records.push_back(
        {"Film " + std::to_string(i), std::to_string(1900 + i % 120),
         i % 5 == 0 ? "" : std::string(20 + (i * 37) % 180, static_cast<char>('a' + i % 26))});
  }
  return table;
}

// Reproducible pseudo-random numbers, the same on every host.
class TNoise {
 public:
  explicit TNoise(uint32_t seed) : State_(seed) {}
  uint32_t Next() {
    // Unsigned arithmetic wraps at 32 bits. The low bits of such a generator repeat soon, the
    // lowest one just alternating, so the low 8 are dropped and 24 remain.
    State_ = State_ * 1103515245u + 12345u;
    return State_ >> 8;
  }

 private:
  uint32_t State_;
};

// Edits of a built catalog.
class TDamage {
 public:
  // Keeps a reference, so the catalog must outlive this object. BigEndian_ is the order of string
  // lengths alone, which LengthsLowFirst turns round in a big-endian file.
  TDamage(const TRescueCatalog& catalog, const TLayout& layout)
      : Catalog_(catalog), BigEndian_(layout.Flag != 1 && !layout.LengthsLowFirst) {}

  // Where the length of record r's field f (from 0) lies.
  size_t LengthAt(size_t r, size_t f) const {
    // The 4 skips the prefix. In film 0 the title's length is 4 bytes from the record's start, the
    // year's 14 and the note's 22.
    size_t pos = Catalog_.RecordStarts[r] + 4;
    for (size_t i = 0; i < f; ++i) pos += 4 + Length(pos);
    return pos;
  }
  uint32_t Length(size_t pos) const {
    uint32_t n = 0;
    for (size_t b = 0; b < 4; ++b) {
      // Going through unsigned char keeps a byte of 0x80 or more from spreading its sign over the
      // higher bytes.
      const auto byte = static_cast<uint32_t>(static_cast<unsigned char>(Catalog_.Bytes[pos + b]));
      n |= byte << (8 * (BigEndian_ ? 3 - b : b));
    }
    return n;
  }
  // The catalog, or `bytes` made from it, with the length of record r's
  // field f set to `length`.
  std::string WithLength(size_t r, size_t f, uint32_t length) const {
    return WithLength(Catalog_.Bytes, r, f, length);
  }
  // The position comes from the undamaged catalog, not from `bytes`, which may be cut or edited
  // elsewhere but must still hold this length at its old offset.
  std::string WithLength(std::string bytes, size_t r, size_t f, uint32_t length) const {
    const size_t pos = LengthAt(r, f);
    for (size_t b = 0; b < 4; ++b) {
      bytes[pos + b] = static_cast<char>(length >> (8 * (BigEndian_ ? 3 - b : b)));
    }
    return bytes;
  }
  std::string Zeroed(size_t from, size_t count) const {
    std::string bytes = Catalog_.Bytes;
    // The end is clamped to the file; `from` is not, and must lie within it.
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(from),
              bytes.begin() + static_cast<std::ptrdiff_t>(std::min(from + count, bytes.size())),
              '\0');
    return bytes;
  }
  std::string Cut(size_t at) const { return Catalog_.Bytes.substr(0, at); }
  // r may equal the number of records, which gives the end of the last one.
  size_t Start(size_t r) const { return Catalog_.RecordStarts[r]; }

 private:
  const TRescueCatalog& Catalog_;
  bool BigEndian_;
};

// The head's record count, made `count`.
std::string WithCount(std::string bytes, const TTable& table, const TLayout& layout,
                      int32_t count) {
  // Built only for its size: the record count comes after the head, the name and the field count,
  // at 18 + 9 + 4 = 31 for "Films". The 0 matters only for its width.
  const std::string head = TFileBuilder(layout).Head().String(table.Name).Long(0).Bytes();
  const std::string counted = TFileBuilder(layout).Long(count).Bytes();
  bytes.replace(head.size(), counted.size(), counted);
  return bytes;
}

// Says how the records of the cases from `first` on are read: as those of
// `catalog`, of `fields` values, in `layout`.
void Locate(std::vector<TRescueCase>& cases, size_t first, const TRescueCatalog& catalog,
            const TLayout& layout = {}, bool promised = true) {
  for (size_t c = first; c < cases.size(); ++c) {
    cases[c].RecordsAt = catalog.RecordStarts.front();
    cases[c].Fields = catalog.Table.Fields.size();
    cases[c].LowFirst = layout.Flag == 1 || layout.LengthsLowFirst;
    cases[c].MoreTables = layout.Tables > 1;
    cases[c].Promised = cases[c].Promised && promised;
  }
}

void AddCases(std::vector<TRescueCase>& cases, const std::string& order, const TLayout& layout) {
  const size_t first = cases.size();
  const TRescueCatalog catalog = RescueCatalog(layout);
  const TDamage damage(catalog, layout);
  const auto& records = catalog.Table.Records;
  const auto count = static_cast<int32_t>(records.size());
  const size_t last = records.size() - 1;
  auto add = [&](const std::string& what, std::string bytes) {
    cases.push_back({order + what, std::move(bytes), count, records});
  };
  add("cut at a record's start", damage.Cut(damage.Start(100)));
  add("cut inside a length", damage.Cut(damage.Start(100) + 6));
  add("cut inside the last record", damage.Cut(damage.Start(last + 1) - 1));
  add("a negative length", damage.WithLength(100, 1, 0xFFFFFFFB));
  add("a length beyond the file", damage.WithLength(100, 2, 0x7FFFFF00));
  add("a length a little too long",
      damage.WithLength(101, 2, damage.Length(damage.LengthAt(101, 2)) + 3));
  add("a length a little too short",
      damage.WithLength(101, 2, damage.Length(damage.LengthAt(101, 2)) - 3));
  add("damage in the first record", damage.WithLength(0, 0, 0xFFFFFFF0));
  add("damage in the last record", damage.WithLength(last, 0, 0xFFFFFFF0));
  add("a zeroed 512-byte block", damage.Zeroed(damage.Start(60) + 17, 512));
  {
    std::string overwritten = catalog.Bytes;
    TNoise noise(12345);
    for (size_t i = damage.Start(120) + 9; i < damage.Start(120) + 4105; ++i) {
      overwritten[i] = static_cast<char>(noise.Next());
    }
    add("an overwritten 4 KB block", overwritten);
  }
  {
    // A changed byte of a value's text reads whole, and no rescue can tell:
    // these change bytes of lengths.
    std::string changed = catalog.Bytes;
    TNoise noise(777);
    for (int i = 0; i < 20; ++i) {
      const size_t at = damage.LengthAt(noise.Next() % records.size(), noise.Next() % 3);
      changed[at + noise.Next() % 4] ^= static_cast<char>(1 + noise.Next() % 255);
    }
    add("20 bytes of lengths changed at random", changed);
  }
  {
    std::string inserted = catalog.Bytes;
    inserted.insert(damage.Start(150) + 13, "INSERT!");
    add("inserted bytes", inserted);
    std::string deleted = catalog.Bytes;
    deleted.erase(damage.Start(150) + 13, 5);
    add("5 bytes deleted", deleted);
    deleted = catalog.Bytes;
    deleted.erase(damage.Start(170) + 3, 37);
    add("37 bytes deleted", deleted);
  }
  add("a zeroed tail of 4 KiB", damage.Zeroed(catalog.Bytes.size() - 4096, 4096));
  {
    // Damage as disks and file systems make it, a 4 KiB cluster at a time.
    constexpr size_t kCluster = 4096;
    std::string ff = catalog.Bytes;
    ff.replace(damage.Start(81) - 5, 512, 512, '\xFF');
    add("a 0xFF sector from inside a record's last value", ff);
    const TRescueCatalog other = CatalogOf(Films(240, 5000), layout);
    std::string foreign = catalog.Bytes;
    foreign.replace(2 * kCluster, kCluster, other.Bytes, 2 * kCluster, kCluster);
    add("a cluster of another catalog", foreign);
    std::string doubled = catalog.Bytes;
    doubled.insert(3 * kCluster, catalog.Bytes, 2 * kCluster, kCluster);
    // Its copy joins the records after it seamlessly: the bytes read as one
    // chain with one damaged place, and the rows hold the copy's records twice.
    cases.push_back({order + "a duplicated cluster", doubled, count, records});
    cases.back().Promised = false;
    std::string dropped = catalog.Bytes;
    dropped.erase(2 * kCluster, kCluster);
    add("a dropped cluster", dropped);
    std::string swapped = catalog.Bytes;
    swapped.replace(2 * kCluster, 2 * kCluster,
                    catalog.Bytes.substr(3 * kCluster, kCluster) +
                        catalog.Bytes.substr(2 * kCluster, kCluster));
    add("two clusters swapped", swapped);
    std::string stale = catalog.Bytes;
    stale.replace(4 * kCluster, kCluster, catalog.Bytes, kCluster, kCluster);
    add("a stale cluster from elsewhere in the catalog", stale);
    TNoise noise(99);
    std::string random = catalog.Bytes;
    for (size_t i = 5 * kCluster; i < 6 * kCluster; ++i)
      random[i] = static_cast<char>(noise.Next());
    add("a cluster of random bytes", random);
  }
  // A cut at a record's end leaves no trace where a stretch elsewhere can
  // have held the records the head's count misses: they are not looked for.
  cases.push_back({order + "an impossible length, then cut at a record's start",
                   damage.WithLength(damage.Cut(damage.Start(200)), 50, 1, 0xFFFFFFF0),
                   count,
                   {records.begin(), records.begin() + 200}});
  {
    // The head counts fewer records than the file holds, and they run on
    // to its end: the count is damaged and bounds nothing.
    const std::string smaller =
        WithCount(damage.WithLength(50, 2, 0xFFFFFFF0), catalog.Table, layout, 150);
    cases.push_back(
        {order + "a head count smaller than the records present", smaller, 150, records});
    const std::string larger =
        WithCount(damage.WithLength(50, 2, 0xFFFFFFF0), catalog.Table, layout, 300);
    cases.push_back({order + "a head count larger than the records present", larger, 300, records});
  }
  Locate(cases, first, catalog, layout);
}

}  // namespace

TRescueCatalog RescueCatalog(const TLayout& layout) { return CatalogOf(Films(240), layout); }

std::vector<TRescueCase> RescueCases() {
  std::vector<TRescueCase> cases;
  AddCases(cases, "", TLayout{});
  AddCases(cases, "big-endian, ", TLayout{0});
  {
    // A note that holds an export of five records of the same table.
    TTable table = Films(10);
    TFileBuilder export_;
    for (const auto& record : Films(5, 100).Records) {
      export_.Prefix();
      for (const std::string& value : record) export_.String(value);
    }
    table.Records[4][2] = export_.Bytes();
    const TRescueCatalog notes = CatalogOf(table);
    const TDamage damage(notes, {});
    const size_t note = damage.LengthAt(4, 2) + 4;
    // Values end at their first zero byte: the note as the table holds it.
    auto records = table.Records;
    records[4][2] = records[4][2].substr(0, records[4][2].find('\0'));
    const size_t first = cases.size();
    auto add = [&](const std::string& what, std::string bytes) {
      cases.push_back({what, std::move(bytes), 10, records});
    };
    add("a note that holds records, cut inside it", damage.Cut(note + 60));
    add("a note that holds records, cut after one of them",
        damage.Cut(note + export_.Bytes().size() / 5 * 2));
    add("a note that holds records, its length made impossible",
        damage.WithLength(4, 2, 0x80000001));
    add("a note that holds records, an earlier length of its record made impossible",
        damage.WithLength(4, 1, 0x7FFFFFF0));
    // A note longer than all that a cut inside it leaves of the file: its
    // length runs beyond the whole file, as a damaged one would.
    table.Records[4][2] = export_.Bytes() + std::string(4000, 'n');
    const TRescueCatalog longNote = CatalogOf(table);
    const TDamage longDamage(longNote, {});
    records[4][2] = table.Records[4][2].substr(0, table.Records[4][2].find('\0'));
    TFileBuilder twoOfThem;
    for (const auto& record : Films(2, 100).Records) {
      twoOfThem.Prefix();
      for (const std::string& value : record) twoOfThem.String(value);
    }
    add("a note longer than the file left, that holds records, cut after two of them",
        longDamage.Cut(longDamage.LengthAt(4, 2) + 4 + twoOfThem.Bytes().size()));
    Locate(cases, first, notes, {}, false);
  }
  {
    // Exports in notes next to damage: in a middle and in a last field of
    // the records after a damaged one.
    auto exportOf = [](uint32_t first) {
      TFileBuilder records;
      for (const auto& record : Films(5, first).Records) {
        records.Prefix();
        for (const std::string& value : record) records.String(value);
      }
      return "export: " + records.Bytes();
    };
    auto asHeld = [](std::vector<std::vector<std::string>> records) {
      for (auto& record : records) {
        for (std::string& value : record) value = value.substr(0, value.find('\0'));
      }
      return records;
    };
    const size_t first = cases.size();
    TTable near = Films(12);
    near.Records[6][1] = exportOf(100);
    near.Records[7][2] = exportOf(200);
    const TRescueCatalog nearBytes = CatalogOf(near);
    cases.push_back({"notes that hold records just after a damaged record",
                     TDamage(nearBytes, {}).WithLength(4, 0, 0xFFFFFFF0), 12,
                     asHeld(near.Records)});
    // Exports in the notes of every tenth record, and impossible lengths in
    // ten records, some of them holding an export: a length before the
    // note is the damaged one, so the note's own length still frames it.
    TTable tenth = Films(200);
    for (uint32_t r = 0; r < 200; r += 10) tenth.Records[r][2] = exportOf(1000 + 10 * r);
    const TRescueCatalog tenthBytes = CatalogOf(tenth);
    const TDamage tenthDamage(tenthBytes, {});
    std::string impossible = tenthBytes.Bytes;
    for (size_t k = 0; k < 10; ++k) {
      impossible = tenthDamage.WithLength(impossible, 7 + 19 * k, k % 3, 0xFFFFFFF0);
    }
    cases.push_back({"notes that hold records in every tenth record, ten lengths made impossible",
                     impossible, 200, asHeld(tenth.Records)});
    // A block of zeros that ends in a record before its note, which holds
    // records.
    const size_t zerosEnd = tenthDamage.LengthAt(30, 2) - 2;
    cases.push_back({"zeros that end in a record whose note holds records",
                     tenthDamage.Zeroed(zerosEnd - 512, 512), 200, asHeld(tenth.Records)});
    // Four fields, exports of records of that layout in several values, the
    // first record overwritten.
    TTable four{"Four", {{"A", 0}, {"B", 1}, {"C", 0}, {"D", 0}}, {}};
    auto fourExport = [](const std::string& label) {
      std::string text = "export " + label + ":";
      for (int i = 0; i < 5; ++i) {
        TFileBuilder record;
        record.Prefix();
        for (int f = 0; f < 4; ++f) record.String("x" + std::to_string(i));
        text += record.Bytes();
      }
      return text;
    };
    for (size_t r = 0; r < 20; ++r) {
      std::vector<std::string> values;
      for (size_t f = 0; f < 4; ++f) {
        values.push_back("v" + std::to_string(r) + "." + std::to_string(f) +
                         std::string(8 + (r * 7 + f * 5) % 23, static_cast<char>('a' + r % 26)));
      }
      four.Records.push_back(values);
    }
    for (auto [r, f] : {std::pair<size_t, size_t>{2, 0}, {6, 2}, {6, 3}, {8, 1}, {8, 2}}) {
      four.Records[r][f] = fourExport(std::to_string(r) + "." + std::to_string(f));
    }
    Locate(cases, first, nearBytes, {}, false);
    const size_t fourth = cases.size();
    const TRescueCatalog fourBytes = CatalogOf(four);
    std::string overwritten = fourBytes.Bytes;
    std::fill_n(overwritten.begin() + static_cast<std::ptrdiff_t>(fourBytes.RecordStarts[0]), 64,
                '\xFF');
    cases.push_back({"records whose values hold records, the first overwritten", overwritten, 20,
                     asHeld(four.Records)});
    Locate(cases, fourth, fourBytes, {}, false);
  }
  {
    // Blocks of zeros at random places, and every 64 KiB, in a larger catalog.
    const size_t first = cases.size();
    const TRescueCatalog large = CatalogOf(Films(20000));
    const auto& records = large.Table.Records;
    std::string everyBlock = large.Bytes;
    for (size_t at = 65536; at + 512 < everyBlock.size(); at += 65536) {
      std::fill(everyBlock.begin() + static_cast<std::ptrdiff_t>(at),
                everyBlock.begin() + static_cast<std::ptrdiff_t>(at + 512), '\0');
    }
    cases.push_back({"a 512-byte block of zeros every 64 KiB", everyBlock, 20000, records});
    std::string random = large.Bytes;
    TNoise noise(4242);
    for (int i = 0; i < 30; ++i) {
      const size_t length = 512 * (1 + noise.Next() % 8);
      const size_t at =
          large.RecordStarts[0] + noise.Next() % (random.size() - length - large.RecordStarts[0]);
      std::fill(random.begin() + static_cast<std::ptrdiff_t>(at),
                random.begin() + static_cast<std::ptrdiff_t>(at + length), '\0');
    }
    cases.push_back({"blocks of zeros at random places", random, 20000, records});
    Locate(cases, first, large);
  }
  {
    // Records of one layout: every value of the same length.
    TTable table{"Same", {{"Title", 0}, {"Year", 1}, {"Notes", 0}}, {}};
    for (int i = 0; i < 1500; ++i) {
      std::string n = std::to_string(10000 + i);
      table.Records.push_back({"Title " + n, "1999", "A note of the same length, " + n});
    }
    const TRescueCatalog same = CatalogOf(table);
    const TDamage damage(same, {});
    cases.push_back({"records of one layout, one length beyond the file",
                     damage.WithLength(700, 2, static_cast<uint32_t>(same.Bytes.size() + 1000)),
                     1500, table.Records});
    Locate(cases, cases.size() - 1, same);
  }
  {
    // Two tables, the last records of the first overwritten.
    const TTable second = Films(50, 500);
    TFileBuilder rest;
    rest.String(second.Name).Long(3).Long(50);
    for (const TField& field : second.Fields) rest.Byte(field.TypeCode).String(field.Name);
    for (const auto& record : second.Records) {
      rest.Prefix();
      for (const std::string& value : record) rest.String(value);
    }
    const TRescueCatalog two = CatalogOf(Films(240), TLayout{1, 2}, rest.Bytes());
    std::string bytes = two.Bytes;
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(two.RecordStarts[237] + 5),
              bytes.begin() + static_cast<std::ptrdiff_t>(two.RecordStarts[240]), '\xFF');
    cases.push_back(
        {"two tables, the first's last records overwritten", bytes, 240, two.Table.Records});
    Locate(cases, cases.size() - 1, two, TLayout{1, 2});
  }
  return cases;
}

}  // namespace qrl2::testing
