#include "qrl2/xlsx/deflate_pieces.h"

#include <zlib.h>

#include <algorithm>
#include <mutex>
#include <new>
#include <utility>

#include "qrl2/xlsx/compression_error.h"

namespace qrl2::xlsx {
namespace {

// One below zlib's default: a sheet whose repeated text is shared deflates
// in about 0.6 times the default's time, to a file still smaller than its
// text in every cell gave at the default. Each level lower is faster again
// but larger than that, and the default took longer on the shared strings'
// indexes than on the text itself.
constexpr int kLevel = 5;

int ZlibDeflate(z_stream_s* stream, int flush) { return deflate(stream, flush); }

}  // namespace

// Raw deflate, as a zip entry holds it; one stream for every piece a thread
// compresses.
class TPieceDeflater::TDeflater {
 public:
  explicit TDeflater(TDeflateCall deflateCall) : Deflate_(deflateCall) {
    const int status =
        deflateInit2(&Stream_, kLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    if (status != Z_OK) ThrowZlibFailure(status, kCompressing);
  }
  ~TDeflater() { deflateEnd(&Stream_); }
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;

  // The piece's compressed bytes: byte-aligned at its end by a sync flush,
  // or ending the stream when it is the last.
  std::string_view Deflate(const std::string& bytes, const std::string& dictionary, bool last) {
    int status = deflateReset(&Stream_);
    if (status == Z_OK && !dictionary.empty()) {
      status = deflateSetDictionary(&Stream_, reinterpret_cast<const Bytef*>(dictionary.data()),
                                    static_cast<uInt>(dictionary.size()));
    }
    if (status != Z_OK) ThrowZlibFailure(status, kCompressing);
    // The bound is for a finished stream; a sync flush adds an empty block.
    // The room is left as it is made: only the pages written take memory.
    const size_t room = deflateBound(&Stream_, static_cast<uLong>(bytes.size())) + 64;
    if (room > Room_) {
      Out_.reset(new char[room]);
      Room_ = room;
    }
    Stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    Stream_.avail_in = static_cast<uInt>(bytes.size());
    Stream_.next_out = reinterpret_cast<Bytef*>(Out_.get());
    Stream_.avail_out = static_cast<uInt>(Room_);
    status = Deflate_(&Stream_, last ? Z_FINISH : Z_SYNC_FLUSH);
    if (status != (last ? Z_STREAM_END : Z_OK)) {
      ThrowZlibFailure(status < 0 ? status : Z_BUF_ERROR, kCompressing);
    }
    // The room is deflate's own bound: input left means that zlib broke it.
    if (Stream_.avail_in != 0) ThrowZlibFailure(Z_BUF_ERROR, kCompressing);
    return {Out_.get(), Room_ - Stream_.avail_out};
  }

 private:
  const TDeflateCall Deflate_;
  z_stream Stream_ = {};
  std::unique_ptr<char[]> Out_;
  size_t Room_ = 0;
};

struct TPieceDeflater::TWaiting {
  size_t Index = 0;
  bool Last = false;
  std::string Bytes;
  std::string Dictionary;
};

TPieceDeflater::TPieceDeflater(TSink sink, size_t pieceBytes, TDeflateCall deflateCall)
    : Sink_(std::move(sink)),
      PieceBytes_(pieceBytes),
      Deflate_(deflateCall != nullptr ? deflateCall : ZlibDeflate) {
  Map_.Crc = static_cast<uint32_t>(crc32(0, nullptr, 0));
}

TPieceDeflater::~TPieceDeflater() = default;

void TPieceDeflater::Append(std::string_view bytes) {
  while (!bytes.empty()) {
    const size_t take = std::min(bytes.size(), PieceBytes_ - Filling_.size());
    Filling_.append(bytes.data(), take);
    bytes.remove_prefix(take);
    if (Filling_.size() == PieceBytes_) Seal(false);
  }
}

void TPieceDeflater::Seal(bool last) {
  auto piece = std::make_unique<TWaiting>();
  piece->Index = Sealed_++;
  piece->Last = last;
  piece->Dictionary = Window_;
  // The window reaches back over earlier pieces when this one is shorter.
  if (Filling_.size() >= kWindowBytes) {
    Window_.assign(Filling_, Filling_.size() - kWindowBytes, kWindowBytes);
  } else {
    Window_ += Filling_;
    if (Window_.size() > kWindowBytes) Window_.erase(0, Window_.size() - kWindowBytes);
  }
  piece->Bytes = std::move(Filling_);
  std::string next;
  {
    std::lock_guard<platform::TMutex> lock(Mutex_);
    if (!Spare_.empty()) {
      next = std::move(Spare_.back());
      Spare_.pop_back();
    }
    Waiting_.push_back(std::move(piece));
  }
  next.clear();
  next.reserve(PieceBytes_);
  Filling_ = std::move(next);
}

std::unique_ptr<TPieceDeflater::TWaiting> TPieceDeflater::TakeWaiting() {
  std::lock_guard<platform::TMutex> lock(Mutex_);
  if (Failed_ || Waiting_.empty()) return nullptr;
  std::unique_ptr<TWaiting> piece = std::move(Waiting_.front());
  Waiting_.erase(Waiting_.begin());
  return piece;
}

void TPieceDeflater::Compress() {
  std::unique_ptr<TDeflater> deflater;
  // The stream goes back to the pool however this ends.
  struct TReturned {
    TPieceDeflater& Owner;
    std::unique_ptr<TDeflater>& Deflater;
    ~TReturned() {
      if (!Deflater) return;
      std::lock_guard<platform::TMutex> lock(Owner.Mutex_);
      try {
        Owner.Deflaters_.push_back(std::move(Deflater));
      } catch (const std::bad_alloc&) {
        // Not kept: the next Compress makes another.
      }
    }
  } returned{*this, deflater};
  try {
    while (std::unique_ptr<TWaiting> piece = TakeWaiting()) {
      if (!deflater) {
        std::lock_guard<platform::TMutex> lock(Mutex_);
        if (!Deflaters_.empty()) {
          deflater = std::move(Deflaters_.back());
          Deflaters_.pop_back();
        }
      }
      if (!deflater) deflater = std::make_unique<TDeflater>(Deflate_);
      const std::string_view packed =
          deflater->Deflate(piece->Bytes, piece->Dictionary, piece->Last);
      TPiece done;
      done.Packed = packed.size();
      done.Size = piece->Bytes.size();
      done.Crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(piece->Bytes.data()),
                                             static_cast<uInt>(done.Size)));
      done.Dictionary = std::move(piece->Dictionary);
      std::unique_lock<platform::TMutex> lock(Mutex_);
      TurnCame_.wait(lock, [&] { return Failed_ || Turn_ == piece->Index; });
      if (Failed_) return;
      // Only the piece whose turn it is is sent, so the sink needs no lock.
      lock.unlock();
      Sink_(packed.data(), packed.size());
      lock.lock();
      Map_.Crc =
          static_cast<uint32_t>(crc32_combine(Map_.Crc, done.Crc, static_cast<z_off_t>(done.Size)));
      Map_.Packed += done.Packed;
      Map_.Size += done.Size;
      Map_.Pieces.push_back(std::move(done));
      Spare_.push_back(std::move(piece->Bytes));
      ++Turn_;
      lock.unlock();
      TurnCame_.notify_all();
    }
  } catch (...) {
    {
      std::lock_guard<platform::TMutex> lock(Mutex_);
      Failed_ = true;
    }
    TurnCame_.notify_all();
    throw;
  }
}

TPieceMap TPieceDeflater::Finish() {
  Seal(true);
  Compress();
  return std::move(Map_);
}

}  // namespace qrl2::xlsx
