// Writes database files for tests: whole tables, or any sequence of pieces
// for files that are damaged on purpose.
#ifndef CVT2CSV_QRL2_TESTING_FILE_BUILDER_H_
#define CVT2CSV_QRL2_TESTING_FILE_BUILDER_H_

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qrl2::testing {

struct TField {
  std::string Name;
  uint8_t TypeCode = 0;  // 1 is a FLOAT field, anything else a STRING field.
};

struct TTable {
  std::string Name;
  std::vector<TField> Fields;
  std::vector<std::vector<std::string>> Records;  // One value per field.
};

// How the head and numbers of a file are laid out.
struct TLayout {
  uint8_t Flag = 1;  // 1 little-endian, anything else big-endian.
  uint16_t Tables = 1;
  uint16_t BlockType = 0;
  // Big-endian files only: string lengths low byte first, as some writers kept them.
  bool LengthsLowFirst = false;
  // Zeros in the head's bytes that hold nothing the table keeps, and in each
  // record's prefix, as some writers leave them; other bytes otherwise, which
  // differ from record to record, as in the application's catalogs.
  bool ZeroFiller = false;
};

class TFileBuilder {
 public:
  explicit TFileBuilder(const TLayout& layout = {}) : Layout_(layout) {}

  // The 18-byte head, with the layout's flag, number of tables and block
  // type, and the layout's filler in the bytes that hold nothing the table keeps.
  TFileBuilder& Head();
  TFileBuilder& Raw(std::string_view bytes);
  TFileBuilder& Byte(uint8_t value);
  TFileBuilder& Word(uint16_t value);
  TFileBuilder& Long(int32_t value);
  // A length, then `text`; the length defaults to the text's.
  TFileBuilder& String(std::string_view text);
  TFileBuilder& StringWithLength(int32_t length, std::string_view text);
  // A record's 4-byte prefix, which holds nothing the table keeps.
  TFileBuilder& Prefix();
  // Name, counts, field descriptors and records of a whole table.
  TFileBuilder& Table(const TTable& table);

  const std::string& Bytes() const { return Bytes_; }
  // Hands over what was built so far and starts empty, for files too large to hold.
  std::string TakeBytes() { return std::exchange(Bytes_, std::string()); }

 private:
  void Number(uint32_t value, int size, bool bigEndian);
  bool BigEndian() const { return Layout_.Flag != 1; }

  TLayout Layout_;
  std::string Bytes_;
  uint32_t Prefixes_ = 0;
};

// Names a layout in a parameterised test's name.
void PrintTo(const TLayout& layout, std::ostream* os);

// A whole valid file holding `table`.
std::string BuildFile(const TTable& table, const TLayout& layout = {});

}  // namespace qrl2::testing

#endif  // CVT2CSV_QRL2_TESTING_FILE_BUILDER_H_
