#include "qrl2/testing/file_builder.h"

namespace qrl2::testing {

void TFileBuilder::Number(uint32_t value, int size, bool bigEndian) {
  for (int i = 0; i < size; ++i) {
    int shift = 8 * (bigEndian ? size - 1 - i : i);
    Bytes_ += static_cast<char>((value >> shift) & 0xFF);
  }
}

TFileBuilder& TFileBuilder::Head() {
  Raw("QRL").Byte(0).Byte(0).Byte(Layout_.Flag);
  Word(Layout_.Tables).Word(0).Word(Layout_.BlockType);
  return Long(0).Word(0);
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
  Number(static_cast<uint32_t>(length), 4, BigEndian() && !Layout_.LengthsLowFirst);
  return Raw(text);
}

TFileBuilder& TFileBuilder::Table(const TTable& table) {
  String(table.Name);
  Long(static_cast<int32_t>(table.Fields.size()));
  Long(static_cast<int32_t>(table.Records.size()));
  for (const TField& field : table.Fields) Byte(field.TypeCode).String(field.Name);
  for (const std::vector<std::string>& record : table.Records) {
    Long(0);
    for (const std::string& value : record) String(value);
  }
  return *this;
}

std::string BuildFile(const TTable& table, const TLayout& layout) {
  return TFileBuilder(layout).Head().Table(table).Bytes();
}

}  // namespace qrl2::testing
