// The few facts of the zip format that the workbook's writer and its check
// both read by, and a raw inflate stream that frees itself.
#ifndef CVT2CSV_QRL2_XLSX_ZIP_FORMAT_H_
#define CVT2CSV_QRL2_XLSX_ZIP_FORMAT_H_

#include <zlib.h>

#include <cstddef>
#include <cstdint>

#include "qrl2/xlsx/compression_error.h"

namespace qrl2::xlsx {

constexpr uint32_t kLocalHeader = 0x04034b50;
constexpr uint32_t kCentralHeader = 0x02014b50;
constexpr uint32_t kEndOfCentralDirectory = 0x06054b50;
constexpr size_t kLocalHeaderSize = 30;
// An entry's methods: as it is, or raw deflate.
constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;

// An inflate stream of raw deflate, as a zip entry holds it. Throws
// std::bad_alloc when zlib has no memory for one, and TCompressionError
// when it cannot make one otherwise.
struct TRawInflate {
  TRawInflate() {
    const int status = inflateInit2(&Stream, -MAX_WBITS);
    if (status != Z_OK) ThrowZlibFailure(status, kDecompressing);
  }
  ~TRawInflate() { inflateEnd(&Stream); }
  TRawInflate(const TRawInflate&) = delete;
  TRawInflate& operator=(const TRawInflate&) = delete;

  z_stream Stream = {};
};

}  // namespace qrl2::xlsx

#endif  // CVT2CSV_QRL2_XLSX_ZIP_FORMAT_H_
