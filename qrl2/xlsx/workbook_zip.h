// A workbook's zip taken apart and made again: the entries of the zip that
// the workbook library wrote, read from memory, and a zip written entry by
// entry from data already compressed.
#ifndef CVT2CSV_QRL2_XLSX_WORKBOOK_ZIP_H_
#define CVT2CSV_QRL2_XLSX_WORKBOOK_ZIP_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qrl2::xlsx {

struct TZipEntry {
  std::string Name;
  uint16_t Method = 0;  // 0 stored, 8 deflated.
  uint32_t Crc = 0;
  uint32_t Size = 0;
  std::string_view Data;  // As the zip holds it.
};

// The entries of `zip`, front to back by their local headers; false unless
// each is stored or deflated with its sizes in its header, and the central
// directory follows the last.
bool ReadZipEntries(std::string_view zip, std::vector<TZipEntry>& entries);
// The entry's bytes; false when they do not inflate to its size and CRC.
// Throws std::bad_alloc.
bool Inflate(const TZipEntry& entry, std::string& bytes);

// A zip made by minizip; each entry's data is written as it will be held.
// Every call throws platform::TIoError with the system's reason when the
// file cannot be written, std::bad_alloc, and TCompressionError when
// minizip refuses a call for another reason.
class TZipWriter {
 public:
  // Into the named file, which exists and is empty, as a staged file is.
  explicit TZipWriter(const std::string& path);
  // Releases the file, whatever it holds.
  ~TZipWriter();
  TZipWriter(const TZipWriter&) = delete;
  TZipWriter& operator=(const TZipWriter&) = delete;

  // Copies an entry as it is.
  void Copy(const TZipEntry& entry);
  // A deflated entry, its data given by Write and its size and CRC by End;
  // `large` gives it the zip's large-file form, for more than 4 GiB.
  void Begin(const std::string& name, bool large);
  void Write(const char* data, size_t size);
  void End(uint64_t size, uint32_t crc);
  // Writes the central directory and releases the file.
  void Close();

 private:
  void* Zip_;
};

}  // namespace qrl2::xlsx

#endif  // CVT2CSV_QRL2_XLSX_WORKBOOK_ZIP_H_
