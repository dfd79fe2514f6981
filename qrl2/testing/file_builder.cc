/*
 * Appends the pieces of a database file to one byte string, each call returning the builder so
 * that calls chain in file order. Numbers of two and four bytes go through one routine that
 * applies a byte order. Lengths and counts are not checked against what follows them, which lets
 * tests write damaged files.
 */
#include "qrl2/testing/file_builder.h"

namespace qrl2::testing {

// Takes at most 4 bytes, as a shift of 32 or more is undefined. 0x0102 in 2 bytes gives 01 02
// big-endian (shifts 8, then 0) and 02 01 otherwise.
void TFileBuilder::Number(uint32_t value, int size, bool bigEndian) {
  for (int i = 0; i < size; ++i) {
    int shift = 8 * (bigEndian ? size - 1 - i : i);
    Bytes_ += static_cast<char>((value >> shift) & 0xFF);
  }
}

TFileBuilder& TFileBuilder::Head() {
  const bool zero = Layout_.ZeroFiller;
  Raw("QRL").Byte(zero ? 0 : 0x7E).Byte(zero ? 0 : 0x81).Byte(Layout_.Flag);
  Word(Layout_.Tables).Word(zero ? 0 : 0xA1B2).Word(Layout_.BlockType);
  return Long(zero ? 0 : 0x0C0FFEE1).Word(zero ? 0 : 0xFFFF);
}

TFileBuilder& TFileBuilder::Prefix() {
  // The count rises before it is used, so the first product is not zero: its bytes are B9 79 37
  // 9E. Without zero filler a zero byte becomes 0x80, so such a prefix holds no zero.
  uint32_t bytes = 0x9E3779B9u * ++Prefixes_;
  for (int i = 0; i < 4; ++i) {
    const char byte = static_cast<char>((bytes >> (8 * i)) & 0xFF);
    Bytes_ += Layout_.ZeroFiller ? '\0' : byte == 0 ? '\x80' : byte;
  }
  return *this;
}

TFileBuilder& TFileBuilder::Raw(std::string_view bytes) {
  Bytes_ += bytes;
  return *this;
}

TFileBuilder& TFileBuilder::Byte(uint8_t value) {
  Bytes_ += static_cast<char>(value);
  return *this;
}

TFileBuilder& TFileBuilder::Word(uint16_t value) {
  Number(value, 2, BigEndian());
  return *this;
}

TFileBuilder& TFileBuilder::Long(int32_t value) {
  Number(static_cast<uint32_t>(value), 4, BigEndian());
  return *this;
}

TFileBuilder& TFileBuilder::String(std::string_view text) {
  return StringWithLength(static_cast<int32_t>(text.size()), text);
}

TFileBuilder& TFileBuilder::StringWithLength(int32_t length, std::string_view text) {
  // A length of 5 is 00 00 00 05 big-endian but 05 00 00 00 with LengthsLowFirst, which leaves
  // Word and Long alone.
  Number(static_cast<uint32_t>(length), 4, BigEndian() && !Layout_.LengthsLowFirst);
  return Raw(text);
}

TFileBuilder& TFileBuilder::Table(const TTable& table) {
  String(table.Name);
  Long(static_cast<int32_t>(table.Fields.size()));
  Long(static_cast<int32_t>(table.Records.size()));
  for (const TField& field : table.Fields) Byte(field.TypeCode).String(field.Name);
  for (const std::vector<std::string>& record : table.Records) {
    Prefix();
    for (const std::string& value : record) String(value);
  }
  return *this;
}

// Flag is a uint8_t, which a stream would print as a character, hence the int.
void PrintTo(const TLayout& layout, std::ostream* os) {
  *os << "flag " << int{layout.Flag} << ", " << layout.Tables << " tables, block "
      << layout.BlockType << (layout.LengthsLowFirst ? ", lengths low byte first" : "")
      << (layout.ZeroFiller ? ", zero filler" : "");
}

std::string BuildFile(const TTable& table, const TLayout& layout) {
  // The head's number of tables is written as given, but one table follows whatever it says.
  return TFileBuilder(layout).Head().Table(table).Bytes();
}

}  // namespace qrl2::testing
