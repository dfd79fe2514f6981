#include "qrl2/xlsx/workbook_check.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "util/coding.h"

namespace qrl2::xlsx {
namespace {

constexpr uint32_t kLocalHeader = 0x04034b50;
constexpr uint32_t kCentralHeader = 0x02014b50;
constexpr uint32_t kEndOfCentralDirectory = 0x06054b50;
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kEndSize = 22;
// A workbook's central directory and end record: a few entries of short names.
constexpr size_t kMostCentralBytes = size_t{1} << 20;
constexpr int kStored = 0;
constexpr int kDeflated = 8;
constexpr std::string_view kSheetEnd = "</worksheet>";

// The source's bytes, taken in exact amounts.
class TReader {
 public:
  explicit TReader(platform::TByteSource& source) : Source_(source) {}

  // Fills `size` bytes at `dst`; false at the end of the source.
  bool Exact(unsigned char* dst, size_t size) {
    while (size > 0) {
      const size_t n = Source_.Read(reinterpret_cast<char*>(dst), size);
      if (n == 0) return false;
      dst += n;
      size -= n;
    }
    return true;
  }

 private:
  platform::TByteSource& Source_;
};

// What an entry's data gives, found by reading `size` bytes of it.
struct TEntryData {
  bool Read = false;  // All its bytes were there and inflated to the stream's end.
  uint32_t Crc = 0;
  uint64_t Size = 0;
  std::string Tail;  // Its last bytes, as many as the sheet's closing tag.
};

class TInflater {
 public:
  TInflater() {
    if (inflateInit2(&Stream_, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
  }
  ~TInflater() { inflateEnd(&Stream_); }
  TInflater(const TInflater&) = delete;
  TInflater& operator=(const TInflater&) = delete;

  TEntryData Inflate(TReader& in, uint64_t size, int method) {
    TEntryData data;
    data.Crc = static_cast<uint32_t>(crc32(0, nullptr, 0));
    if (method == kDeflated && inflateReset(&Stream_) != Z_OK) return data;
    int status = Z_OK;
    while (size > 0) {
      const size_t piece = static_cast<size_t>(std::min<uint64_t>(size, In_.size()));
      if (!in.Exact(In_.data(), piece)) return data;
      size -= piece;
      if (method == kStored) {
        Take(data, In_.data(), piece);
        continue;
      }
      Stream_.next_in = In_.data();
      Stream_.avail_in = static_cast<uInt>(piece);
      while (Stream_.avail_in > 0 && status != Z_STREAM_END) {
        Stream_.next_out = Out_.data();
        Stream_.avail_out = static_cast<uInt>(Out_.size());
        status = inflate(&Stream_, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) return data;
        Take(data, Out_.data(), Out_.size() - Stream_.avail_out);
      }
    }
    data.Read = method == kStored || status == Z_STREAM_END;
    return data;
  }

 private:
  static void Take(TEntryData& data, const unsigned char* bytes, size_t size) {
    data.Crc = static_cast<uint32_t>(crc32(data.Crc, bytes, static_cast<uInt>(size)));
    data.Size += size;
    const size_t kept = std::min(size, kSheetEnd.size());
    data.Tail.append(reinterpret_cast<const char*>(bytes + size - kept), kept);
    if (data.Tail.size() > kSheetEnd.size()) {
      data.Tail.erase(0, data.Tail.size() - kSheetEnd.size());
    }
  }

  z_stream Stream_ = {};
  std::vector<unsigned char> In_ = std::vector<unsigned char>(size_t{1} << 16);
  std::vector<unsigned char> Out_ = std::vector<unsigned char>(size_t{1} << 18);
};

// Whether an entry's name is a worksheet's: xl/worksheets/sheet<number>.xml.
bool IsWorksheet(std::string_view name) {
  constexpr std::string_view kStart = "xl/worksheets/sheet";
  constexpr std::string_view kEnd = ".xml";
  if (name.size() <= kStart.size() + kEnd.size() || name.substr(0, kStart.size()) != kStart ||
      name.substr(name.size() - kEnd.size()) != kEnd) {
    return false;
  }
  const std::string_view number =
      name.substr(kStart.size(), name.size() - kStart.size() - kEnd.size());
  return number.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

bool IsWholeWorkbook(platform::TByteSource& workbook, size_t sheets) {
  TReader in(workbook);
  TInflater inflater;
  uint32_t entries = 0;
  size_t sheetsSeen = 0;
  unsigned char header[kLocalHeaderSize];
  for (;;) {
    if (!in.Exact(header, 4)) return false;
    const uint32_t signature = util::DecodeFixed32LE(header);
    if (signature == kCentralHeader) break;
    if (signature != kLocalHeader || !in.Exact(header + 4, kLocalHeaderSize - 4)) return false;
    const uint16_t flags = util::DecodeFixed16LE(header + 6);
    const uint16_t method = util::DecodeFixed16LE(header + 8);
    const uint32_t crc = util::DecodeFixed32LE(header + 14);
    const uint32_t packed = util::DecodeFixed32LE(header + 18);
    const uint32_t size = util::DecodeFixed32LE(header + 22);
    std::string name(util::DecodeFixed16LE(header + 26), '\0');
    std::vector<unsigned char> extra(util::DecodeFixed16LE(header + 28));
    // Sizes after the data (flag 3) or in a zip64 field cannot be checked here.
    if ((flags & 0x8) != 0 || packed == 0xFFFFFFFF || size == 0xFFFFFFFF) return false;
    if (method != kStored && method != kDeflated) return false;
    if (!in.Exact(reinterpret_cast<unsigned char*>(name.data()), name.size()) ||
        !in.Exact(extra.data(), extra.size())) {
      return false;
    }
    const TEntryData data = inflater.Inflate(in, packed, method);
    if (!data.Read || data.Crc != crc || data.Size != size) return false;
    if (IsWorksheet(name)) {
      if (data.Tail != kSheetEnd) return false;
      ++sheetsSeen;
    }
    ++entries;
  }
  // The central directory runs to the end, where its end record counts the entries.
  std::vector<unsigned char> rest;
  unsigned char piece[4096];
  for (size_t n; (n = workbook.Read(reinterpret_cast<char*>(piece), sizeof piece)) > 0;) {
    rest.insert(rest.end(), piece, piece + n);
    if (rest.size() > kMostCentralBytes) return false;
  }
  if (rest.size() < kEndSize) return false;
  const unsigned char* end = rest.data() + rest.size() - kEndSize;
  return sheetsSeen == sheets && util::DecodeFixed32LE(end) == kEndOfCentralDirectory &&
         util::DecodeFixed16LE(end + 10) == entries;
}

}  // namespace qrl2::xlsx
