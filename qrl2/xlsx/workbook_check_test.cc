#include "qrl2/xlsx/workbook_check.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/testing/temp_dir.h"
#include "qrl2/qrl2.h"
#include "qrl2/testing/fixtures.h"
#include "qrl2/xlsx/compression_error.h"
#include "qrl2/xlsx/deflate_pieces.h"
#include "qrl2/xlsx/workbook_zip.h"
#include "qrl2/xlsx/xlsx_writer.h"
#include "util/memory_source.h"

namespace qrl2::xlsx {
namespace {

constexpr char kSheet[] = "xl/worksheets/sheet1.xml";

bool IsWhole(const std::string& bytes, size_t sheets = 1, const std::vector<TPieceMap>& pieces = {},
             unsigned helpers = 0) {
  util::TMemorySource source(bytes, 7);  // Small reads cross every field.
  return IsWholeWorkbook(source, sheets, pieces, helpers);
}

std::string ReadBytes(const std::string& path) {
  // A file that does not open reads as an empty string, which IsWhole refuses.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A zip of a small entry and a sheet deflated in pieces of 1,000 bytes, in
// the large-file form or not, its last piece `last` bytes long, and the
// sheet's map.
std::string PiecedZip(const std::string& path, bool large, TPieceMap& map, size_t last = 637) {
  std::string sheet = "<worksheet><sheetData>";
  for (int i = 0; i < 400; ++i) sheet += "<row r=\"" + std::to_string(i) + "\"/>";
  const std::string end = "</sheetData></worksheet>";
  // Spaces bring the sheet's length to `last` over a multiple of 1,000. The text so far and its
  // end are 5,512 + 24 = 5,536 bytes, so for 637 the padding is (637 + 2,000 - 536) % 1,000 = 101,
  // and the sheet of 5,637 bytes makes five full pieces and one of 637. The 2,000 keeps the
  // unsigned sum from wrapping below zero.
  sheet.append((last + 2000 - (sheet.size() + end.size()) % 1000) % 1000, ' ');
  sheet += end;
  std::ofstream(path, std::ios::binary).close();  // The writer makes no file of its own.
  {
    TZipWriter zip(path);
    TZipEntry small;
    small.Name = "a.xml";
    // Method keeps its default, stored, so Data is the plain text and Size its length.
    small.Data = "<a/>";
    small.Size = 4;
    small.Crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>("<a/>"), 4));
    zip.Copy(small);
    zip.Begin(kSheet, large);
    TPieceDeflater deflater([&zip](const char* bytes, size_t size) { zip.Write(bytes, size); },
                            1000);
    deflater.Append(sheet);
    // Finish must run while the entry is open, as the deflater's output goes into it, and before
    // End, which takes the sheet's size and CRC from the map.
    map = deflater.Finish();
    zip.End(map.Size, map.Crc);
    zip.Close();
  }
  return ReadBytes(path);
}

void Put16(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}
// Low half first, and the low byte first in each half, as zip numbers stand: 0x04034b50 becomes
// the bytes 50 4B 03 04.
void Put32(std::string& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// A zip of stored entries, with a wrong checksum for entry `wrongCrcOf` and
// a count in the end record that differs by `countChange`.
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& entries,
                      uint32_t wrongCrcOf = ~0u, int countChange = 0) {
  std::string zip;
  std::string central;
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto& [name, data] = entries[i];
    uint32_t crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    // One flipped bit in the header's checksum, with the data left as it is. The default ~0u
    // matches no index in lists this short.
    if (i == wrongCrcOf) crc ^= 1;
    const uint32_t offset = static_cast<uint32_t>(zip.size());
    // The local header's 30 bytes: signature, version, flags, method, time and date, checksum,
    // both sizes, then the lengths of the name and the extra field. Flags of 0 say that the sizes
    // stand here and not after the data, and method 0 is stored, so both sizes are the same.
    Put32(zip, 0x04034b50);
    Put16(zip, 20);
    Put16(zip, 0);
    Put16(zip, 0);
    Put32(zip, 0);
    Put32(zip, crc);
    Put32(zip, static_cast<uint32_t>(data.size()));
    Put32(zip, static_cast<uint32_t>(data.size()));
    Put16(zip, static_cast<uint32_t>(name.size()));
    Put16(zip, 0);
    zip += name + data;
    Put32(central, 0x02014b50);
    // The check looks at no field of a central record past the first signature, so the 24 bytes
    // from the versions to the sizes may stay zero. With the name's length, 12 more zeros and the
    // offset, a record is 46 bytes before its name.
    central += std::string(24, '\0');
    Put16(central, static_cast<uint32_t>(name.size()));
    central += std::string(12, '\0');
    Put32(central, offset);
    central += name;
  }
  const uint32_t start = static_cast<uint32_t>(zip.size());
  zip += central;
  Put32(zip, 0x06054b50);
  // Disk numbers, both zero. The two counts follow at offsets 8 and 10 of the 22-byte end record,
  // and the check reads the one at 10.
  Put32(zip, 0);
  const uint32_t count = static_cast<uint32_t>(static_cast<int>(entries.size()) + countChange);
  Put16(zip, count);
  Put16(zip, count);
  Put32(zip, static_cast<uint32_t>(central.size()));
  Put32(zip, start);
  Put16(zip, 0);
  return zip;
}

TEST(IsWholeWorkbook, TakesOnlyAZipWhoseEntriesAndSheetAreWhole) {
  const std::string sheet = "<worksheet><sheetData/></worksheet>";
  // Loses "et>" from the closing tag. StoredZip takes the size and checksum from the cut text, so
  // those agree and only the test of the sheet's last bytes can refuse it.
  const std::string cut = sheet.substr(0, sheet.size() - 3);
  constexpr char kSecond[] = "xl/worksheets/sheet2.xml";
  const struct {
    const char* What;
    std::string Zip;
    size_t Sheets;
    bool Whole;
  } cases[] = {
      {"whole", StoredZip({{"a.xml", "<a/>"}, {kSheet, sheet}}), 1, true},
      {"the sheet cut short", StoredZip({{"a.xml", "<a/>"}, {kSheet, cut}}), 1, false},
      {"no sheet", StoredZip({{"a.xml", "<a/>"}}), 1, false},
      {"a wrong checksum", StoredZip({{"a.xml", "<a/>"}, {kSheet, sheet}}, 0), 1, false},
      {"a count that differs", StoredZip({{"a.xml", "<a/>"}, {kSheet, sheet}}, ~0u, 1), 1, false},
      {"two sheets whole", StoredZip({{kSheet, sheet}, {kSecond, sheet}}), 2, true},
      {"the second sheet cut short", StoredZip({{kSheet, sheet}, {kSecond, cut}}), 2, false},
      {"a sheet missing", StoredZip({{kSheet, sheet}}), 2, false},
      {"empty", "", 1, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsWhole(c.Zip, c.Sheets), c.Whole) << c.What;
}

// A workbook whose properties or list of sheets no reader parses is not
// whole, though every byte of it was written.
TEST(IsWholeWorkbook, RefusesPropertiesOrSheetsThatAreNotXml) {
  const std::string sheet = "<worksheet><sheetData/></worksheet>";
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
  const auto core = [&](const std::string& title) {
    return head + "<cp:coreProperties xmlns:cp=\"p\" xmlns:dc=\"d\"><dc:title>" + title +
           "</dc:title></cp:coreProperties>";
  };
  const auto book = [&](const std::string& name) {
    return head + "<workbook><sheets><sheet name=\"" + name +
           "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
  };
  const struct {
    std::string Name;
    std::string Text;
    bool Whole;
  } cases[] = {
      {"docProps/core.xml", core("Mo_x0001_vies &amp; more"), true},
      {"docProps/core.xml", core("Mo\x01vies"), false},
      {"docProps/core.xml", core("Mo\x1Fvies"), false},
      {"docProps/core.xml", core("Mo\x7Fvies"), true},
      {"docProps/core.xml", core("Mo\xE9vies"), false},
      {"docProps/core.xml", core("a & b"), false},
      {"docProps/core.xml", core("</dc:title><dc:title>"), true},
      {"docProps/core.xml", core("<dc:title>"), false},
      {"xl/workbook.xml", book("Mo_vies"), true},
      {"xl/workbook.xml", book("Mo\x01vies"), false},
      {"xl/workbook.xml", book("a\"b"), false},
      // Any other part is not read as XML.
      {"xl/styles.xml", "Mo\x01vies", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsWhole(StoredZip({{c.Name, c.Text}, {kSheet, sheet}})), c.Whole) << c.Text;
  }
}

// A file that an interruption removed is not made again.
TEST(TZipWriter, OpensOnlyAFileThatExists) {
  platform::testing::TScopedTempDir temp;
  const std::string path = (temp.Path() / "gone.xlsx").string();
  EXPECT_THROW(TZipWriter zip(path), platform::TIoError);
  EXPECT_FALSE(std::filesystem::exists(path));
}

// A call that minizip refuses for a reason other than the system's or
// memory is told as its refusal, with its code.
TEST(TZipWriter, NamesARefusalOfTheZipLibraryAsItsOwn) {
  platform::testing::TScopedTempDir temp;
  const std::string path = (temp.Path() / "refused.xlsx").string();
  std::ofstream(path, std::ios::binary).close();
  TZipWriter zip(path);
  try {
    zip.Write("x", 1);  // No entry is open.
    ADD_FAILURE() << "no failure";
  } catch (const TCompressionError& failure) {
    EXPECT_EQ(failure.Library(), TCompressionError::TLibrary::Zip);
    EXPECT_STREQ(failure.what(), "The zip library failed (error -102)");
  }
}

TEST(IsWholeWorkbook, ChecksASheetPieceByPiece) {
  platform::testing::TScopedTempDir temp;
  for (bool large : {false, true}) {
    TPieceMap map;
    const std::string zip = PiecedZip((temp.Path() / "pieced.xlsx").string(), large, map);
    // The swap below needs inner pieces, and four threads need several to share.
    ASSERT_GT(map.Pieces.size(), 5u);
    for (unsigned helpers : {0u, 3u}) EXPECT_TRUE(IsWhole(zip, 1, {map}, helpers)) << large;
    EXPECT_TRUE(IsWhole(zip)) << "read whole as well";
    // Every proper prefix, from no bytes to all but the last one, which still has each entry whole
    // but a short end record.
    for (size_t size = 0; size < zip.size(); ++size) {
      ASSERT_FALSE(IsWhole(zip.substr(0, size), 1, {map})) << size;
    }
    // Any byte of the stream changed: refused as when it is inflated whole
    // (a flush's padding bits change nothing), or the pieces joined otherwise.
    const size_t start = zip.find(kSheet) + sizeof kSheet - 1 + (large ? 20 : 0);
    // Counts the refusals, since the comparison in the loop would also hold if both ways of
    // checking took every changed stream.
    size_t refused = 0;
    for (size_t at = start; at < start + map.Packed; ++at) {
      std::string changed = zip;
      changed[at] = static_cast<char>(changed[at] ^ 0x10);
      const bool whole = IsWhole(changed, 1, {map});
      ASSERT_EQ(whole, IsWhole(changed)) << at;
      refused += whole ? 0 : 1;
    }
    EXPECT_GT(refused, map.Packed * 9 / 10);
    // The totals for the whole stream stay as they were and still match the entry's header, so the
    // refusal has to come from inflating the pieces.
    TPieceMap swapped = map;
    std::swap(swapped.Pieces[1], swapped.Pieces[2]);
    EXPECT_FALSE(IsWhole(zip, 1, {swapped}));
  }
}

// The sheet's closing tag is found however little of it the last piece holds.
TEST(IsWholeWorkbook, FindsTheSheetsEndInTheLastPiecesDictionary) {
  platform::testing::TScopedTempDir temp;
  // The closing tag has 12 bytes, so the last piece holds none of it, a part of it, exactly the
  // tag, or the tag and one byte more.
  for (size_t last : {size_t{0}, size_t{5}, size_t{12}, size_t{13}}) {
    TPieceMap map;
    const std::string zip = PiecedZip((temp.Path() / "pieced.xlsx").string(), false, map, last);
    ASSERT_EQ(map.Pieces.back().Size, last);
    // On several threads the last piece is often not inflated after the one
    // before it, by the same thread.
    for (int round = 0; round < 20; ++round) ASSERT_TRUE(IsWhole(zip, 1, {map}, 3)) << last;
  }
}

TEST(IsWholeWorkbook, RefusesAWrittenWorkbookCutAnywhere) {
  if (!CanWriteXlsx()) GTEST_SKIP() << "built without workbook output";
  platform::testing::TScopedTempDir temp;
  const std::string path = (temp.Path() / "movies.xlsx").string();
  TQrl2 table;
  std::string catalog = testing::BuildFile(testing::Movies());
  util::TMemorySource source(catalog);
  ASSERT_TRUE(table.LoadFromSource(source));
  std::unique_ptr<platform::TCharset> charset = platform::TCharset::Open("CP1252");
  qrl2::TXlsxOutput output{qrl2::TXlsxFormat(*charset)};
  ASSERT_TRUE(qrl2::WriteOutput(table, {path}, output).Ok());
  const std::string bytes = ReadBytes(path);
  ASSERT_TRUE(IsWhole(bytes));
  for (size_t size = 0; size < bytes.size(); ++size) {
    ASSERT_FALSE(IsWhole(bytes.substr(0, size))) << size;
  }
}

}  // namespace
}  // namespace qrl2::xlsx
