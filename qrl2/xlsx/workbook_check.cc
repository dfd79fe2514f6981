#include "qrl2/xlsx/workbook_check.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "qrl2/xlsx/xml_check.h"
#include "qrl2/xlsx/zip_format.h"
#include "util/coding.h"
#include "util/worker_thread.h"

namespace qrl2::xlsx {
namespace {

constexpr size_t kEndSize = 22;
// A workbook's central directory and end record: a few entries of short names.
constexpr size_t kMostCentralBytes = size_t{1} << 20;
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

// Keeps in `tail` the last bytes of a stream, as many as the sheet's closing
// tag, as `bytes` follow it.
void KeepTail(std::string& tail, const unsigned char* bytes, size_t size) {
  const size_t kept = std::min(size, kSheetEnd.size());
  tail.append(reinterpret_cast<const char*>(bytes + size - kept), kept);
  if (tail.size() > kSheetEnd.size()) tail.erase(0, tail.size() - kSheetEnd.size());
}

// What an entry's data gives, found by reading `size` bytes of it.
struct TEntryData {
  bool Read = false;  // All its bytes were there and inflated to the stream's end.
  uint32_t Crc = 0;
  uint64_t Size = 0;
  std::string Tail;  // Its last bytes, as many as the sheet's closing tag.
  std::string Text;  // All its bytes, when asked for, up to one more than its size.
};

class TInflater {
 public:
  // The entry's data, `size` bytes of it read, inflating to `expected`
  // bytes, all of them kept in Text where `keep`.
  TEntryData Inflate(TReader& in, uint64_t size, int method, uint64_t expected, bool keep) {
    TEntryData data;
    Keep_ = keep ? &data.Text : nullptr;
    Expected_ = expected;
    data.Crc = static_cast<uint32_t>(crc32(0, nullptr, 0));
    if (method == kDeflated && inflateReset(&Raw_.Stream) != Z_OK) return data;
    int status = Z_OK;
    while (size > 0) {
      const size_t piece = static_cast<size_t>(std::min<uint64_t>(size, In_.size()));
      if (!in.Exact(In_.data(), piece)) return data;
      size -= piece;
      if (method == kStored) {
        Take(data, In_.data(), piece);
        continue;
      }
      Raw_.Stream.next_in = In_.data();
      Raw_.Stream.avail_in = static_cast<uInt>(piece);
      while (Raw_.Stream.avail_in > 0 && status != Z_STREAM_END) {
        Raw_.Stream.next_out = Out_.data();
        Raw_.Stream.avail_out = static_cast<uInt>(Out_.size());
        status = inflate(&Raw_.Stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) return data;
        Take(data, Out_.data(), Out_.size() - Raw_.Stream.avail_out);
      }
    }
    data.Read = method == kStored || status == Z_STREAM_END;
    return data;
  }

 private:
  void Take(TEntryData& data, const unsigned char* bytes, size_t size) {
    data.Crc = static_cast<uint32_t>(crc32(data.Crc, bytes, static_cast<uInt>(size)));
    data.Size += size;
    KeepTail(data.Tail, bytes, size);
    // A stream that inflates to more than its entry's size is refused for
    // that; one byte more is enough to tell.
    if (Keep_ != nullptr && Keep_->size() <= Expected_) {
      const auto room =
          static_cast<size_t>(std::min<uint64_t>(Expected_ + 1 - Keep_->size(), size));
      Keep_->append(reinterpret_cast<const char*>(bytes), room);
    }
  }

  std::string* Keep_ = nullptr;
  uint64_t Expected_ = 0;
  TRawInflate Raw_;
  std::vector<unsigned char> In_ = std::vector<unsigned char>(size_t{1} << 16);
  std::vector<unsigned char> Out_ = std::vector<unsigned char>(size_t{1} << 18);
};

// The parts, besides the sheets, that the library writes and a reader
// parses before any sheet: the file's properties and the list of sheets.
bool IsCheckedAsXml(std::string_view name) {
  return name == "docProps/core.xml" || name == "xl/workbook.xml";
}

// The number of a worksheet's entry, xl/worksheets/sheet<number>.xml; 0 for another entry.
size_t WorksheetNumber(std::string_view name) {
  constexpr std::string_view kStart = "xl/worksheets/sheet";
  constexpr std::string_view kEnd = ".xml";
  if (name.size() <= kStart.size() + kEnd.size() || name.substr(0, kStart.size()) != kStart ||
      name.substr(name.size() - kEnd.size()) != kEnd) {
    return 0;
  }
  const std::string_view number =
      name.substr(kStart.size(), name.size() - kStart.size() - kEnd.size());
  if (number.size() > 6 || number.find_first_not_of("0123456789") != std::string_view::npos) {
    return 0;
  }
  return static_cast<size_t>(std::stoul(std::string(number)));
}

// The sizes in an entry's large-file field, where its header says they are
// there; false when the field is missing or short.
bool LargeSizes(const std::vector<unsigned char>& extra, uint64_t& packed, uint64_t& size) {
  for (size_t at = 0; at + 4 <= extra.size();) {
    const uint16_t id = util::DecodeFixed16LE(extra.data() + at);
    const size_t length = util::DecodeFixed16LE(extra.data() + at + 2);
    at += 4;
    if (length > extra.size() - at) return false;
    if (id == 0x0001) {
      // The sizes stand in this order, each only where the header lacks it.
      size_t field = at;
      for (uint64_t* value : {&size, &packed}) {
        if (*value != 0xFFFFFFFF) continue;
        if (field + 8 > at + length) return false;
        *value = util::DecodeFixed64LE(extra.data() + field);
        field += 8;
      }
      return true;
    }
    at += length;
  }
  return false;
}

// Inflates pieces of one raw deflate stream, each on its own.
class TPieceInflater {
 public:
  // Whether `packed` inflates, from `piece`'s dictionary, to its size and
  // CRC, using every byte and ending the stream if `last` and else a block
  // on a byte's edge; `tail` takes the stream's last bytes up to the
  // piece's end, from the dictionary where the piece is shorter.
  bool Inflates(const std::vector<unsigned char>& packed, const TPiece& piece, bool last,
                std::string& tail) {
    const size_t before = std::min(piece.Dictionary.size(), kSheetEnd.size());
    tail.assign(piece.Dictionary, piece.Dictionary.size() - before, before);
    if (inflateReset(&Raw_.Stream) != Z_OK) return false;
    if (!piece.Dictionary.empty() &&
        inflateSetDictionary(&Raw_.Stream, reinterpret_cast<const Bytef*>(piece.Dictionary.data()),
                             static_cast<uInt>(piece.Dictionary.size())) != Z_OK) {
      return false;
    }
    Raw_.Stream.next_in = const_cast<Bytef*>(packed.data());
    Raw_.Stream.avail_in = static_cast<uInt>(packed.size());
    uint32_t crc = static_cast<uint32_t>(crc32(0, nullptr, 0));
    uint64_t size = 0;
    int status = Z_OK;
    // Between blocks, on a byte's edge, and not in the last block, after
    // the last call that did anything.
    constexpr int kBetweenBlocks = 128;
    bool between = false;
    while (status == Z_OK && (Raw_.Stream.avail_in > 0 || Raw_.Stream.avail_out == 0)) {
      Raw_.Stream.next_out = Out_.data();
      Raw_.Stream.avail_out = static_cast<uInt>(Out_.size());
      status = inflate(&Raw_.Stream, Z_SYNC_FLUSH);
      if (status == Z_BUF_ERROR) {  // No input left, and no output to come of it.
        status = Z_OK;
        break;
      }
      if (status != Z_OK && status != Z_STREAM_END) return false;
      between = Raw_.Stream.data_type == kBetweenBlocks;
      const size_t made = Out_.size() - Raw_.Stream.avail_out;
      crc = static_cast<uint32_t>(crc32(crc, Out_.data(), static_cast<uInt>(made)));
      size += made;
      KeepTail(tail, Out_.data(), made);
    }
    const bool ended = last ? status == Z_STREAM_END : between;
    return ended && Raw_.Stream.avail_in == 0 && size == piece.Size && crc == piece.Crc;
  }

 private:
  TRawInflate Raw_;
  std::vector<unsigned char> Out_ = std::vector<unsigned char>(size_t{1} << 18);
};

// Whether the stream mapped by `map`, read from `in`, inflates piece by
// piece; pieces are read in order and inflated on this thread and `helpers` more.
bool PiecesInflate(TReader& in, const TPieceMap& map, unsigned helpers, std::string& tail) {
  std::mutex mutex;
  size_t next = 0;
  bool whole = true;
  auto work = [&] {
    TPieceInflater inflater;
    std::vector<unsigned char> packed;
    std::string pieceTail;
    for (;;) {
      size_t k = 0;
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (!whole || next == map.Pieces.size()) return;
        k = next++;
        packed.resize(static_cast<size_t>(map.Pieces[k].Packed));
        if (!in.Exact(packed.data(), packed.size())) {
          whole = false;
          return;
        }
      }
      const bool last = k + 1 == map.Pieces.size();
      const bool inflates = inflater.Inflates(packed, map.Pieces[k], last, pieceTail);
      std::lock_guard<std::mutex> lock(mutex);
      if (!inflates) whole = false;
      if (last) tail = pieceTail;
    }
  };
  std::vector<std::unique_ptr<util::TWorkerThread>> others = util::StartHelpers(helpers);
  for (auto& other : others) other->Start(work);
  std::exception_ptr failure;
  try {
    work();
  } catch (...) {
    failure = std::current_exception();
    std::lock_guard<std::mutex> lock(mutex);
    whole = false;
  }
  for (auto& other : others) other->Wait();
  if (failure) std::rethrow_exception(failure);
  return whole && !map.Pieces.empty();
}

}  // namespace

bool IsWholeWorkbook(platform::TByteSource& workbook, size_t sheets,
                     const std::vector<TPieceMap>& pieces, unsigned helpers) {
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
    uint64_t packed = util::DecodeFixed32LE(header + 18);
    uint64_t size = util::DecodeFixed32LE(header + 22);
    std::string name(util::DecodeFixed16LE(header + 26), '\0');
    std::vector<unsigned char> extra(util::DecodeFixed16LE(header + 28));
    // Sizes after the data (flag 3) cannot be checked here.
    if ((flags & 0x8) != 0) return false;
    if (method != kStored && method != kDeflated) return false;
    if (!in.Exact(reinterpret_cast<unsigned char*>(name.data()), name.size()) ||
        !in.Exact(extra.data(), extra.size())) {
      return false;
    }
    if ((packed == 0xFFFFFFFF || size == 0xFFFFFFFF) && !LargeSizes(extra, packed, size)) {
      return false;
    }
    const size_t sheet = WorksheetNumber(name);
    std::string tail;
    if (sheet > 0 && sheet <= pieces.size()) {
      const TPieceMap& map = pieces[sheet - 1];
      if (method != kDeflated || map.Packed != packed || map.Size != size || map.Crc != crc ||
          !PiecesInflate(in, map, helpers, tail)) {
        return false;
      }
    } else {
      const bool xml = IsCheckedAsXml(name);
      const TEntryData data = inflater.Inflate(in, packed, method, size, xml);
      if (!data.Read || data.Crc != crc || data.Size != size) return false;
      if (xml && !IsWellFormedXml(data.Text)) return false;
      tail = data.Tail;
    }
    if (sheet > 0) {
      if (tail != kSheetEnd) return false;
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
