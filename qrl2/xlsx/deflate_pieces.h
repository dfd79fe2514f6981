// A zip entry's deflate stream made on several threads: its bytes, written
// in order, are cut into pieces at fixed offsets, each piece compressed on
// its own, primed with the 32 KiB before it, and the pieces joined in order
// into one stream. The cut depends only on the bytes, so the stream is the
// same on any number of threads.
#ifndef CVT2CSV_QRL2_XLSX_DEFLATE_PIECES_H_
#define CVT2CSV_QRL2_XLSX_DEFLATE_PIECES_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sync.h"

struct z_stream_s;

namespace qrl2::xlsx {

// The uncompressed bytes of a piece, and the window that primes it.
constexpr size_t kPieceBytes = size_t{4} << 20;
constexpr size_t kWindowBytes = size_t{32} << 10;

// What inflating a piece on its own takes and gives, for the read-back check.
struct TPiece {
  uint64_t Packed = 0;     // Its compressed bytes in the stream.
  uint64_t Size = 0;       // Its uncompressed bytes.
  uint32_t Crc = 0;        // Their CRC-32.
  std::string Dictionary;  // The uncompressed bytes before it, at most a window.
};
struct TPieceMap {
  std::vector<TPiece> Pieces;
  uint64_t Packed = 0;
  uint64_t Size = 0;
  uint32_t Crc = 0;  // Of the whole entry.
};

class TPieceDeflater {
 public:
  // The stream's bytes go to `sink` in order, from one thread at a time.
  using TSink = std::function<void(const char* bytes, size_t size)>;
  // zlib's deflate, or what stands in for it in a test.
  using TDeflateCall = int (*)(z_stream_s* stream, int flush);
  explicit TPieceDeflater(TSink sink, size_t pieceBytes = kPieceBytes,
                          TDeflateCall deflateCall = nullptr);
  ~TPieceDeflater();
  TPieceDeflater(const TPieceDeflater&) = delete;
  TPieceDeflater& operator=(const TPieceDeflater&) = delete;

  // Adds bytes to the entry, from one thread at a time, in their order; each
  // full piece waits for Compress. Throws std::bad_alloc.
  void Append(std::string_view bytes);
  // From any thread, beside Append: compresses the pieces waiting, each sent
  // to the sink in its turn, until none waits. A failure stops every
  // Compress and is thrown to the caller that met it: std::bad_alloc when
  // zlib has no memory, TCompressionError for any other of its failures,
  // or what the sink throws.
  void Compress();
  // Once no thread appends or compresses: ends the stream with the last
  // piece and gives the map of the pieces. Throws what the sink throws.
  TPieceMap Finish();

 private:
  struct TWaiting;
  class TDeflater;
  void Seal(bool last);
  std::unique_ptr<TWaiting> TakeWaiting();

  const TSink Sink_;
  const size_t PieceBytes_;
  const TDeflateCall Deflate_;
  std::string Filling_;  // The piece being appended to.
  std::string Window_;   // The last window of the piece before it.
  size_t Sealed_ = 0;    // Pieces sealed so far.

  platform::TMutex Mutex_;
  platform::TCondition TurnCame_;
  std::vector<std::unique_ptr<TWaiting>> Waiting_;  // Sealed, not yet taken.
  std::vector<std::string> Spare_;                  // Buffers of pieces done, to reuse.
  // Streams and their output not in use: made once for each thread that
  // compresses at a time, since their memory is costly to make again.
  std::vector<std::unique_ptr<TDeflater>> Deflaters_;
  size_t Turn_ = 0;  // The piece to be sent next.
  bool Failed_ = false;
  TPieceMap Map_;
};

}  // namespace qrl2::xlsx

#endif  // CVT2CSV_QRL2_XLSX_DEFLATE_PIECES_H_
