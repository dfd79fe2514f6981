#include "qrl2/testing/fixtures.h"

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
        .Long(0)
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
           .Long(0)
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

}  // namespace qrl2::testing
