/*
 * Deflates generated text through TPieceDeflater and inflates it again, whole and piece by piece,
 * then makes the sink or zlib's call fail. The stream made without worker threads is the
 * reference: runs on one and three threads, with several chunk sizes, must give the same bytes.
 * The failure tests look at how many threads throw and what error reaches the caller.
 */
#include "qrl2/xlsx/deflate_pieces.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "qrl2/xlsx/compression_error.h"

namespace qrl2::xlsx {
namespace {

constexpr size_t kPiece = 1000;

// Text that compresses with matches reaching back past a piece's start.
std::string Bytes(size_t size) {
  std::string text;
  // The numbers come round after 97 tags, 10 of 11 bytes and 87 of 12, so the text repeats every
  // 1154 bytes, more than a piece of 1000: the longest matches need the dictionary.
  for (size_t i = 0; text.size() < size; ++i) text += "<c r=\"A" + std::to_string(i % 97) + "\"/>";
  text.resize(size);
  return text;
}

// The stream made of `bytes` appended in chunks of `chunk` by `threads`
// threads taking turns, each compressing between its appends.
std::string Deflated(const std::string& bytes, size_t chunk, int threads, TPieceMap& map) {
  std::string stream;
  TPieceDeflater deflater([&](const char* data, size_t size) { stream.append(data, size); },
                          kPiece);
  std::mutex turn;
  size_t next = 0;
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      for (;;) {
        {
          // Taking the next chunk and appending it are one step under the lock, since Append wants
          // one thread at a time and the bytes in order. Compress runs outside it, beside another
          // thread's Append.
          std::lock_guard<std::mutex> lock(turn);
          if (next >= bytes.size()) return;
          deflater.Append(std::string_view(bytes).substr(next, chunk));
          next += chunk;
        }
        deflater.Compress();
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  if (threads == 0) deflater.Append(bytes);
  map = deflater.Finish();
  return stream;
}

std::string Inflated(std::string_view stream, const std::string& dictionary = "") {
  z_stream z = {};
  EXPECT_EQ(inflateInit2(&z, -MAX_WBITS), Z_OK);
  if (!dictionary.empty()) {
    inflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dictionary.data()),
                         static_cast<uInt>(dictionary.size()));
  }
  std::string out(1 << 20, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  // The result is not checked: a piece cut by a sync flush has no final block, so inflate does not
  // give Z_STREAM_END there. The callers compare the bytes instead.
  inflate(&z, Z_SYNC_FLUSH);
  out.resize(out.size() - z.avail_out);
  inflateEnd(&z);
  return out;
}

TEST(TPieceDeflater, TheJoinedPiecesAreOneStreamWhateverTheThreads) {
  for (size_t size : {size_t{0}, size_t{1}, kPiece - 1, kPiece, kPiece + 1, 5 * kPiece + 7}) {
    const std::string bytes = Bytes(size);
    TPieceMap alone;
    const std::string stream = Deflated(bytes, 333, 0, alone);
    EXPECT_EQ(Inflated(stream), bytes) << size;
    EXPECT_EQ(alone.Crc, crc32(0, reinterpret_cast<const Bytef*>(bytes.data()),
                               static_cast<uInt>(bytes.size())));
    EXPECT_EQ(alone.Size, size);
    EXPECT_EQ(alone.Packed, stream.size());
    // Finish seals a last piece even when nothing is left to fill it: 999 bytes give one piece,
    // 1000 give a full one and an empty one, 5007 give six.
    EXPECT_EQ(alone.Pieces.size(), size / kPiece + 1);
    for (int threads : {1, 3}) {
      for (size_t chunk : {size_t{1}, size_t{777}, size_t{2500}}) {
        TPieceMap map;
        EXPECT_TRUE(Deflated(bytes, chunk, threads, map) == stream) << size << " " << chunk;
      }
    }
    // Each piece inflates alone from its place, primed with its dictionary.
    size_t at = 0, from = 0;
    for (const TPiece& piece : alone.Pieces) {
      const auto packed = static_cast<size_t>(piece.Packed);
      const auto made = static_cast<size_t>(piece.Size);
      EXPECT_EQ(Inflated(std::string_view(stream).substr(at, packed), piece.Dictionary),
                bytes.substr(from, made));
      // At most 5000 bytes precede a piece here, less than the window, so each dictionary is the
      // whole text before its piece.
      EXPECT_EQ(piece.Dictionary,
                bytes.substr(from - std::min(from, kWindowBytes), std::min(from, kWindowBytes)));
      at += packed;
      from += made;
    }
  }
}

TEST(TPieceDeflater, AFailingSinkStopsEveryThread) {
  const std::string bytes = Bytes(20 * kPiece);
  TPieceDeflater deflater([](const char*, size_t) { throw std::runtime_error("full"); }, kPiece);
  deflater.Append(bytes);
  std::vector<std::thread> workers;
  int failures = 0;
  std::mutex counted;
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([&] {
      try {
        deflater.Compress();
      } catch (const std::runtime_error&) {
        std::lock_guard<std::mutex> lock(counted);
        ++failures;
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  // Turn_ stays at the first piece, so one thread reaches the sink and throws. The others find
  // Failed_ set, in TakeWaiting or while waiting their turn, and return without throwing.
  EXPECT_EQ(failures, 1);
}

// zlib's failures are told as zlib's, with its code; only a want of memory
// is std::bad_alloc, which the user reads as "Out of memory".
int StreamError(z_stream_s* /*stream*/, int /*flush*/) { return Z_STREAM_ERROR; }
int MemoryError(z_stream_s* /*stream*/, int /*flush*/) { return Z_MEM_ERROR; }

TEST(TPieceDeflater, NamesAFailureOfZlibAsZlibs) {
  for (bool last : {false, true}) {
    TPieceDeflater deflater([](const char* /*data*/, size_t /*size*/) {}, kPiece, StreamError);
    // Half a piece is sealed by Finish alone and meets the error at Z_FINISH; two full pieces are
    // already waiting and meet it in Compress at a sync flush.
    deflater.Append(Bytes(last ? kPiece / 2 : kPiece * 2));
    try {
      if (last) {
        deflater.Finish();
      } else {
        deflater.Compress();
      }
      ADD_FAILURE() << "no failure, last " << last;
    } catch (const TCompressionError& failure) {
      EXPECT_EQ(failure.Library(), TCompressionError::TLibrary::Zlib);
      EXPECT_EQ(failure.Code(), Z_STREAM_ERROR);
      EXPECT_STREQ(failure.what(), "zlib failed while compressing the workbook (error -2)");
    }
  }
  TPieceDeflater deflater([](const char* /*data*/, size_t /*size*/) {}, kPiece, MemoryError);
  deflater.Append(Bytes(kPiece * 2));
  EXPECT_THROW(deflater.Compress(), std::bad_alloc);
}

}  // namespace
}  // namespace qrl2::xlsx
