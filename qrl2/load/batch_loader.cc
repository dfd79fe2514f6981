#include "qrl2/load/batch_loader.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "platform/process.h"
#include "platform/sync.h"
#include "qrl2/load/record_walk.h"
#include "qrl2/qrl2.h"
#include "util/progress.h"
#include "util/worker_thread.h"

namespace qrl2 {
namespace {

// Records made at a time: their first values' offsets stay in a few KB.
constexpr size_t kRecordsAtOnce = 4096;
// Bytes read at a time into a block, so that the walk follows the reading
// and a bad length ends the load before the rest is read.
constexpr size_t kReadStep = size_t{1} << 20;

// Below this, the reading thread faults a block's pages in sooner than
// helpers would start.
constexpr size_t kFaultInParallel = size_t{8} << 20;
// More gain little: the system's lock on its free pages is the limit (four
// threads took 24 ms for 133 MB, two 29 ms, one 40 ms).
constexpr unsigned kMostFaultHelpers = 3;
// Bytes a thread faults in at a time.
constexpr size_t kFaultStep = size_t{1} << 20;

// Below this, a block is read on the walking thread: a helper would not pay.
constexpr size_t kReadAheadFrom = size_t{8} << 20;

// Reads the rest of a block, which holds the rest of the input, on a helper
// in steps of kReadStep, while the walking thread walks what has arrived:
// the reading and the walk took about as long as each other.
class TReadAhead {
 public:
  TReadAhead(TQrl2Reader& in, TTrailingZeros& zeros) : In_(in), Zeros_(zeros) {}
  ~TReadAhead() { Stop_ = true; }
  TReadAhead(const TReadAhead&) = delete;
  TReadAhead& operator=(const TReadAhead&) = delete;

  bool Active() const { return Active_; }
  // Starts reading bytes `from` to `size` of `block`; nothing when no
  // helper can be had, the reads then left to the caller.
  void Start(char* block, size_t from, size_t size) {
    if (!Helper_) {
      std::vector<std::unique_ptr<util::TWorkerThread>> helpers =
          util::StartHelpers(util::HelpersWanted(1));
      if (helpers.empty()) return;
      Helper_ = std::move(helpers[0]);
    }
    Arrived_ = from;
    Ended_ = false;
    Stop_ = false;
    Active_ = true;
    Helper_->Start([this, block, from, size] {
      try {
        for (size_t at = from; at < size && !Stop_;) {
          const size_t n = In_.ReadRaw(block + at, std::min(kReadStep, size - at));
          if (n == 0) break;
          Zeros_.Add(block + at, n);
          at += n;
          std::lock_guard<platform::TMutex> lock(Mutex_);
          Arrived_ = at;
          Changed_.notify_one();
        }
      } catch (...) {
        End();
        throw;
      }
      End();
    });
  }
  // The bytes arrived, once more than `filled` have or the reading has ended.
  size_t WaitBeyond(size_t filled) {
    std::unique_lock<platform::TMutex> lock(Mutex_);
    Changed_.wait(lock, [this, filled] { return Arrived_ > filled || Ended_; });
    return Arrived_;
  }
  // The block's bytes read so far; all that were, once Finish returns.
  size_t Arrived() {
    std::lock_guard<platform::TMutex> lock(Mutex_);
    return Arrived_;
  }
  // Stops the reading at its next step and waits for it; throws what it threw.
  void Finish() {
    if (!Active_) return;
    Stop_ = true;
    Active_ = false;
    Helper_->Wait();
  }

 private:
  void End() {
    std::lock_guard<platform::TMutex> lock(Mutex_);
    Ended_ = true;
    Changed_.notify_one();
  }

  TQrl2Reader& In_;
  TTrailingZeros& Zeros_;
  bool Active_ = false;
  std::atomic<bool> Stop_{false};
  platform::TMutex Mutex_;
  platform::TCondition Changed_;
  size_t Arrived_ = 0;  // The block's bytes read; guarded by Mutex_, as Ended_ is.
  bool Ended_ = false;
  // Last, so that it is done before the rest goes.
  std::unique_ptr<util::TWorkerThread> Helper_;
};

// Reads the records into blocks of the held bytes and makes them, a piece
// for each block.
class THeldLoader {
 public:
  THeldLoader(TQrl2Reader& in, const TKeptFields& kept, TQrl2& table, TQrl2::TBatchFill& builder,
              const TLoadPlan& plan, TRecordsRead& read)
      : In_(in),
        Layout_(kept.FileFields(), in.LengthsLowFirst()),
        Table_(table),
        Builder_(builder),
        Held_(builder.Hold(in.LengthsLowFirst(), SkippedBefore(kept))),
        PieceBytes_(std::max<size_t>(plan.PieceBytes, 1)),
        Read_(read),
        Ahead_(in, read.Zeros) {
    Firsts_.reserve(kRecordsAtOnce);
  }

  TErrorCause Load(int32_t recordCount) {
    const TErrorCause cause = Walk(recordCount);
    const bool ahead = Ahead_.Active();
    Ahead_.Finish();
    if (ahead) Filled_ = std::max(Filled_, Ahead_.Arrived());
    // What the input holds after the records, as far as it was read.
    if (cause == TErrorCause::None && Block_ != nullptr) {
      Read_.Past.assign(Block_ + At_, Filled_ - At_);
    }
    return cause;
  }

 private:
  TErrorCause Walk(int32_t recordCount) {
    NewBlock(0);
    for (int32_t made = 0; made < recordCount;) {
      const TWalked walked = Layout_.Walk(Block_, Filled_, At_);
      if (walked.Shape == TRecordShape::Whole) {
        Firsts_.push_back(Held_.FirstValue(Block_, static_cast<uint32_t>(At_ + kRecordPrefixSize)));
        At_ = static_cast<size_t>(walked.At);
        if (++made == recordCount || Firsts_.size() == kRecordsAtOnce) Make(made);
        continue;
      }
      if (walked.Shape == TRecordShape::BadLength) return TErrorCause::RecordBadLength;
      // A record that needs more than the rest of the input cannot be in it.
      const int64_t unread =
          Ahead_.Active() ? static_cast<int64_t>(Size_ - Filled_) : In_.Remaining();
      if (unread >= 0 && walked.At - Filled_ > static_cast<uint64_t>(unread)) {
        return TErrorCause::RecordsCut;
      }
      if (walked.At <= Size_ && Filled_ < Size_) {
        if (!ReadMore()) return TErrorCause::RecordsCut;
        continue;
      }
      // The block is full, or too small for the record: the record starts the next.
      Make(made);
      NewBlock(static_cast<size_t>(walked.At - At_));
    }
    Read_.RecordsEnd = Base_ + At_;
    Table_.GoLast();
    return TErrorCause::None;
  }

  // Starts a block with the bytes of the record cut at the end of the one
  // before, which needs at least `needed` bytes.
  void NewBlock(size_t needed) {
    Ahead_.Finish();
    const size_t carried = Filled_ - At_;
    size_t size = std::max(PieceBytes_, needed < SIZE_MAX / 2 ? 2 * needed : needed);
    const int64_t unread = In_.Remaining();
    // As large as what is left to read, when that is smaller and known.
    if (unread >= 0 && static_cast<uint64_t>(unread) < size - carried) {
      size = std::max(needed, carried + static_cast<size_t>(unread));
    }
    if (needed > THeldBytes::kLongestPiece) throw std::bad_alloc();
    size = std::min<size_t>(size, THeldBytes::kLongestPiece);
    char* block = Held_.AddBlock(size);
    // Only a block as large as the input left fills, all of it.
    if (unread >= 0) FaultInPages(block, size);
    if (carried > 0) std::memcpy(block, Block_ + At_, carried);
    Base_ += At_;
    Block_ = block;
    Size_ = size;
    Filled_ = carried;
    At_ = 0;
    Piece_ = Held_.AddPiece(block);
    if (unread >= 0 && size == carried + static_cast<size_t>(unread) && size >= kReadAheadFrom) {
      Ahead_.Start(block, carried, size);
    }
  }

  // Reads up to kReadStep more bytes into the block; false at the end of the input.
  bool ReadMore() {
    if (Ahead_.Active()) {
      const size_t arrived = Ahead_.WaitBeyond(Filled_);
      const bool more = arrived > Filled_;
      Filled_ = arrived;
      return more;
    }
    const size_t n = In_.ReadRaw(Block_ + Filled_, std::min(kReadStep, Size_ - Filled_));
    Read_.Zeros.Add(Block_ + Filled_, n);
    Filled_ += n;
    return n > 0;
  }

  void Make(int32_t made) {
    Builder_.AddHeldRecords(Piece_, Firsts_.data(), Firsts_.size());
    Firsts_.clear();
    if (Table_.Progress() != nullptr) Table_.Progress()->Reached(made);
  }

  TQrl2Reader& In_;
  // Only a negative length is impossible here: one beyond the input is
  // told by what the input still holds.
  const TRecordLayout Layout_;
  TQrl2& Table_;
  TQrl2::TBatchFill& Builder_;
  THeldBytes& Held_;
  const size_t PieceBytes_;
  TRecordsRead& Read_;
  char* Block_ = nullptr;
  size_t Size_ = 0;    // The block's bytes.
  size_t Filled_ = 0;  // Those read.
  size_t At_ = 0;      // Where the next record starts.
  uint64_t Base_ = 0;  // The offset of the block's first byte after the fields.
  uint32_t Piece_ = 0;
  std::vector<uint32_t> Firsts_;
  TReadAhead Ahead_;  // Last, so that its reading ends before the rest goes.
};

}  // namespace

TLoadPlan TLoadPlan::For(int64_t) { return TLoadPlan(); }

void FaultInPages(char* block, size_t size) {
  if (size < kFaultInParallel || !platform::FaultsInPages()) return;
  // Made before the helpers, so that it outlives them when a start fails.
  std::atomic<size_t> next{0};
  auto fault = [block, size, &next] {
    for (size_t at; (at = next.fetch_add(kFaultStep)) < size;) {
      platform::FaultInPages(block + at, std::min(kFaultStep, size - at));
    }
  };
  std::vector<std::unique_ptr<util::TWorkerThread>> helpers =
      util::StartHelpers(util::HelpersWanted(kMostFaultHelpers));
  for (auto& helper : helpers) helper->Start(fault);
  fault();
  for (auto& helper : helpers) helper->Wait();
}

std::vector<uint32_t> SkippedBefore(const TKeptFields& kept) {
  std::vector<uint32_t> skipped;
  if (kept.AllKept()) return skipped;
  uint32_t run = 0;
  for (size_t field = 0; field < kept.FileFields(); ++field) {
    if (!kept.Keeps(field)) {
      ++run;
      continue;
    }
    skipped.push_back(run);
    run = 0;
  }
  return skipped;
}

TErrorCause LoadRecords(TQrl2Reader& in, int32_t recordCount, const TKeptFields& kept, TQrl2& table,
                        TQrl2::TBatchFill& builder, const TLoadPlan& plan, TRecordsRead& read) {
  if (recordCount <= 0) return TErrorCause::None;
  THeldLoader loader(in, kept, table, builder, plan, read);
  return loader.Load(recordCount);
}

void THeldRecordMaker::Add(size_t begin, size_t end) {
  // A piece reaches 4 GB of the block: a record beyond starts the next.
  if (!Started_ || end - PieceStart_ > THeldBytes::kLongestPiece) {
    Finish();
    if (end - begin > THeldBytes::kLongestPiece) throw std::bad_alloc();
    PieceStart_ = begin;
    Piece_ = Held_.AddPiece(Block_ + begin);
    Started_ = true;
  }
  const char* piece = Block_ + PieceStart_;
  Firsts_.push_back(
      Held_.FirstValue(piece, static_cast<uint32_t>(begin - PieceStart_ + kRecordPrefixSize)));
  if (Firsts_.size() == kRecordsAtOnce) Finish();
}

void THeldRecordMaker::Finish() {
  Builder_.AddHeldRecords(Piece_, Firsts_.data(), Firsts_.size());
  Firsts_.clear();
}

}  // namespace qrl2
