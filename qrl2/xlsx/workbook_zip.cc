#include "qrl2/xlsx/workbook_zip.h"

#include <zlib.h>

#include <new>

#include "platform/io_error.h"
#include "qrl2/xlsx/compression_error.h"
#include "qrl2/xlsx/zip_format.h"
#include "qrl2/xlsx/zip_library.h"
#include "util/coding.h"

namespace qrl2::xlsx {
namespace {

const unsigned char* Bytes(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

// A minizip result as the program's: the system's reason for a failed
// file operation; memory, which minizip's own allocations give as
// ZIP_INTERNALERROR and zlib's, passed on, as Z_MEM_ERROR; or a refusal
// that only a fault here or in minizip would cause.
void Check(int result, const platform::TLibraryCall& call) {
  if (result == ZIP_OK) return;
  if (result == ZIP_ERRNO) throw platform::TIoError(call.Code());
  if (result == ZIP_INTERNALERROR || result == Z_MEM_ERROR) throw std::bad_alloc();
  throw TCompressionError(TCompressionError::TLibrary::Zip, result);
}

// Makes one call of minizip's, whose failure becomes the program's.
template <typename TCall>
void Call(TCall call) {
  const platform::TLibraryCall system;
  Check(call(), system);
}

// Every entry has the workbook library's own fixed date, so that one
// catalog always gives the same bytes, and is marked as text, as the zip
// library marks the XML it compresses itself.
zip_fileinfo EntryInfo() {
  // The fields left at zero matter too: minizip takes the date from tmz_date when dosDate is 0,
  // and month 0 is January, which gives 1 January 1980.
  zip_fileinfo info = {};
  info.internal_fa = 1;
  info.tmz_date.tm_mday = 1;
  info.tmz_date.tm_year = 1980;
  return info;
}

// The system's own open, which OpenExisting calls; set before any zip is
// opened, by the one thread that opens zips.
open64_file_func gSystemOpen = nullptr;

voidpf ZCALLBACK OpenExisting(voidpf opaque, const void* name, int mode) {
  // To create a zip, minizip asks for read, write and create, 1 + 2 + 8 = 11, which becomes 1 + 2
  // + 4 = 7. Such an open fails where there is no file, and does not empty one that is there.
  if ((mode & ZLIB_FILEFUNC_MODE_CREATE) != 0) {
    mode = (mode & ~ZLIB_FILEFUNC_MODE_CREATE) | ZLIB_FILEFUNC_MODE_EXISTING;
  }
  return gSystemOpen(opaque, name, mode);
}

}  // namespace

void OpenExistingOnly(zlib_filefunc64_def& functions) {
  // The table must hold the system's functions and be passed once: a second call would save
  // OpenExisting as the system's open, and it would then call itself without end.
  gSystemOpen = functions.zopen64_file;
  functions.zopen64_file = OpenExisting;
}

// Each entry's Data is a view into `zip`, whose bytes must outlive the entries. On false,
// `entries` keeps those read before the fault.
bool ReadZipEntries(std::string_view zip, std::vector<TZipEntry>& entries) {
  entries.clear();
  while (zip.size() >= 4 && util::DecodeFixed32LE(Bytes(zip)) == kLocalHeader) {
    if (zip.size() < kLocalHeaderSize) return false;
    const unsigned char* header = Bytes(zip);
    TZipEntry entry;
    const uint16_t flags = util::DecodeFixed16LE(header + 6);
    entry.Method = util::DecodeFixed16LE(header + 8);
    entry.Crc = util::DecodeFixed32LE(header + 14);
    const uint32_t packed = util::DecodeFixed32LE(header + 18);
    entry.Size = util::DecodeFixed32LE(header + 22);
    const size_t nameSize = util::DecodeFixed16LE(header + 26);
    const size_t extraSize = util::DecodeFixed16LE(header + 28);
    // Without its packed size here an entry cannot be stepped over: flag 3 puts the sizes after
    // the data, and 0xFFFFFFFF puts them in the large-file field.
    if ((flags & 0x8) != 0 || packed == 0xFFFFFFFF || entry.Size == 0xFFFFFFFF ||
        (entry.Method != kStored && entry.Method != kDeflated)) {
      return false;
    }
    zip.remove_prefix(kLocalHeaderSize);
    // The name and extra field are tested first so that the subtraction cannot wrap. With 20 bytes
    // left, a name of 5 and no extra field, 15 remain, and a packed size of 16 is refused.
    if (zip.size() < nameSize + extraSize || zip.size() - nameSize - extraSize < packed) {
      return false;
    }
    entry.Name = std::string(zip.substr(0, nameSize));
    zip.remove_prefix(nameSize + extraSize);
    entry.Data = zip.substr(0, packed);
    zip.remove_prefix(packed);
    entries.push_back(std::move(entry));
  }
  return zip.size() >= 4 && util::DecodeFixed32LE(Bytes(zip)) == kCentralHeader;
}

bool Inflate(const TZipEntry& entry, std::string& bytes) {
  bytes.assign(entry.Size, '\0');
  if (entry.Method == kStored) {
    if (entry.Data.size() != entry.Size) return false;
    bytes.assign(entry.Data);
  } else {
    TRawInflate raw;
    z_stream& stream = raw.Stream;
    stream.next_in = const_cast<Bytef*>(Bytes(entry.Data));
    stream.avail_in = static_cast<uInt>(entry.Data.size());
    stream.next_out = reinterpret_cast<Bytef*>(bytes.data());
    stream.avail_out = static_cast<uInt>(bytes.size());
    // The output has exactly the entry's size, so one call must do it all: a longer stream does
    // not reach its end, and a shorter one leaves room over.
    if (inflate(&stream, Z_FINISH) != Z_STREAM_END || stream.avail_out != 0) return false;
  }
  return crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())) ==
         entry.Crc;
}

TZipWriter::TZipWriter(const std::string& path) {
  const platform::TLibraryCall opening;
  Zip_ = OpenZip(path);
  if (Zip_ == nullptr) throw platform::TIoError(opening.Code());
}

TZipWriter::~TZipWriter() {
  if (Zip_ != nullptr) zipClose(Zip_, nullptr);
}

void TZipWriter::Copy(const TZipEntry& entry) {
  const zip_fileinfo info = EntryInfo();
  Call([&] {
    return zipOpenNewFileInZip4_64(Zip_, entry.Name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                   entry.Method, Z_DEFAULT_COMPRESSION, 1, -MAX_WBITS,
                                   DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0, 0, 0);
  });
  Write(entry.Data.data(), entry.Data.size());
  Call([&] { return zipCloseFileInZipRaw64(Zip_, entry.Size, entry.Crc); });
}

void TZipWriter::Begin(const std::string& name, bool large) {
  const zip_fileinfo info = EntryInfo();
  Call([&] {
    return zipOpenNewFileInZip4_64(Zip_, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                   Z_DEFLATED, Z_DEFAULT_COMPRESSION, 1, -MAX_WBITS, DEF_MEM_LEVEL,
                                   Z_DEFAULT_STRATEGY, nullptr, 0, 0, 0, large ? 1 : 0);
  });
}

void TZipWriter::Write(const char* data, size_t size) {
  // minizip takes at most 4 GiB a call.
  constexpr size_t kMostAtOnce = size_t{1} << 30;
  while (size > 0) {
    const size_t part = size < kMostAtOnce ? size : kMostAtOnce;
    Call([&] { return zipWriteInFileInZip(Zip_, data, static_cast<unsigned>(part)); });
    data += part;
    size -= part;
  }
}

void TZipWriter::End(uint64_t size, uint32_t crc) {
  Call([&] { return zipCloseFileInZipRaw64(Zip_, size, crc); });
}

void TZipWriter::Close() {
  void* zip = Zip_;
  Zip_ = nullptr;
  Call([&] { return zipClose(zip, nullptr); });
}

}  // namespace qrl2::xlsx
