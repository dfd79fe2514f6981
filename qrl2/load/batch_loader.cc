#include "qrl2/load/batch_loader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "qrl2/load/record_walk.h"
#include "qrl2/qrl2.h"
#include "util/progress.h"
#include "util/worker_thread.h"

namespace qrl2 {
namespace {

// Below this, a load is over before threads would pay for themselves.
constexpr int64_t kSmallestInput = int64_t{8} << 20;
// More gains little: this thread, which reads the input, becomes the limit.
// On a 64-bit host three keep up with it, and a fourth would only hold
// memory of its own; a 32-bit program, with fewer registers for the fill
// and, on Windows, 4 KB pages, needs four.
constexpr unsigned kMostHelpers = sizeof(void*) < 8 ? 4 : 3;
// Bytes after a batch's records that the search for a zero byte may look at.
constexpr size_t kSlack = 16;

struct TBatch {
  std::vector<char> Bytes;  // Room for the records, then kSlack bytes.
  size_t Filled = 0;        // Bytes of input in Bytes.
  size_t RecordsEnd = 0;    // The end of the last whole record; the rest goes on to the next batch.
  std::vector<TKStringList*> Records;
};

struct TFill {
  const TKeptFields& Kept;
  bool LowFirst;
};

// Gives each record of `batch` its values. The batch's records were walked
// whole as it was cut.
void FillRecords(const TBatch& batch, const TFill& fill) {
  const char* p = batch.Bytes.data();
  const char* const readableEnd = p + batch.RecordsEnd + kSlack;
  // In locals: reached through `fill`, they would be read again after every
  // node written, four loads in a row for each value.
  const TKeptFields& kept = fill.Kept;
  const bool lowFirst = fill.LowFirst;
  for (TKStringList* record : batch.Records) {
    AddValuesOf(p, kept, lowFirst, readableEnd,
                [record](int32_t count, auto&& next) { record->AddEach(count, next); });
  }
}

// Cuts the input into batches of whole records, each of about a given size
// or of one record when that is larger.
class TBatchCutter {
 public:
  TBatchCutter(TQrl2Reader& in, size_t fieldCount, size_t batchBytes, TTrailingZeros& zeros)
      : In_(in),
        Layout_(fieldCount, in.LengthsLowFirst()),
        BatchBytes_(batchBytes),
        Zeros_(zeros) {}

  // Fills `batch` with up to `wanted` records (at least 1), starting with
  // what `previous`, the batch cut before, left over; makes their record
  // objects through `builder`, their values to live in `arena`. Returns None,
  // or why the input cannot hold the next record.
  TErrorCause Cut(TBatch& batch, const TBatch* previous, int32_t wanted, TKListArena& arena,
                  TQrl2::TBatchFill& builder) {
    const size_t carried = previous == nullptr ? 0 : previous->Filled - previous->RecordsEnd;
    const size_t size = std::max(BatchBytes_, carried) + kSlack;
    // A batch grown for a long record gives that memory back.
    if (batch.Bytes.capacity() > 2 * size) batch.Bytes = std::vector<char>();
    batch.Bytes.resize(size);
    if (carried > 0) {
      std::memcpy(batch.Bytes.data(), previous->Bytes.data() + previous->RecordsEnd, carried);
    }
    batch.Filled = carried;
    batch.Records.clear();
    size_t at = 0;
    int32_t whole = 0;
    for (;;) {
      FillUp(batch);
      for (;;) {
        const TWalked walked = Layout_.Walk(batch.Bytes.data(), batch.Filled, at);
        if (walked.Shape == TRecordShape::BadLength) return TErrorCause::RecordBadLength;
        if (walked.Shape == TRecordShape::Cut) {
          // A record that needs more than the rest of the input cannot be in it.
          if (Unread_ >= 0 && walked.At - batch.Filled > static_cast<uint64_t>(Unread_)) {
            return TErrorCause::RecordsCut;
          }
          break;
        }
        at = static_cast<size_t>(walked.At);
        if (++whole == wanted) break;
      }
      if (whole > 0) break;
      // The input ends inside the record, or the record is larger than the batch.
      if (Ended_) return TErrorCause::RecordsCut;
      batch.Bytes.resize(2 * (batch.Bytes.size() - kSlack) + kSlack);
    }
    batch.RecordsEnd = at;
    builder.AddRecordsIn(arena, whole, batch.Records);
    return TErrorCause::None;
  }

 private:
  void FillUp(TBatch& batch) {
    const size_t room = batch.Bytes.size() - kSlack;
    while (batch.Filled < room && !Ended_) {
      const size_t n = In_.ReadRaw(batch.Bytes.data() + batch.Filled, room - batch.Filled);
      if (n == 0) Ended_ = true;
      Zeros_.Add(batch.Bytes.data() + batch.Filled, n);
      batch.Filled += n;
    }
    Unread_ = In_.Remaining();
  }

  TQrl2Reader& In_;
  // Only a negative length is impossible here: one beyond the input is
  // told by what the input still holds.
  const TRecordLayout Layout_;
  const size_t BatchBytes_;
  TTrailingZeros& Zeros_;
  bool Ended_ = false;
  int64_t Unread_ = -1;  // Input beyond the batch's bytes, -1 when the source cannot tell.
};

}  // namespace

TLoadPlan TLoadPlan::For(int64_t inputSize) {
  TLoadPlan plan;
  if (inputSize >= kSmallestInput) plan.Helpers = util::HelpersWanted(kMostHelpers);
  return plan;
}

TErrorCause LoadRecords(TQrl2Reader& in, int32_t recordCount, const TKeptFields& kept, TQrl2& table,
                        TQrl2::TBatchFill& builder, const TLoadPlan& plan, TRecordsRead& read) {
  if (recordCount <= 0) return TErrorCause::None;
  // Filling arenas, one per thread that fills batches. This thread cuts every
  // batch and makes every record object, about a third of the work; it fills
  // batches too, when fewer than two helpers share the rest, each time the
  // helper whose turn it is still has two in hand: a helper that finds the
  // next batch waiting never stands idle, and one that falls behind, as on a
  // processor shared with other work, is given less.
  std::vector<TKListArena*> arenas;
  const bool fillsHere = plan.Helpers < 2;
  if (fillsHere) arenas.push_back(&builder.AddFillArena());
  // What the helpers' tasks use is made before them, so that it outlives them.
  const TFill fill{kept, in.LengthsLowFirst()};
  // Two batches for each thread: one it fills, one being cut for it. A
  // helper is given a batch only when it has at most one other in hand, the
  // last one given, so the other of its two is free.
  constexpr size_t kInHand = 2;
  std::vector<TBatch> batches;
  std::vector<std::unique_ptr<util::TWorkerThread>> helpers =
      util::StartHelpers(plan.Helpers, kInHand);
  for (size_t i = 0; i < helpers.size(); ++i) arenas.push_back(&builder.AddFillArena());
  if (arenas.empty()) {
    // No helper after all: every batch is filled here.
    arenas.push_back(&builder.AddFillArena());
  }
  const size_t firstHelper = arenas.size() - helpers.size();
  batches.resize(2 * arenas.size());
  std::vector<size_t> given(arenas.size());

  TBatchCutter cutter(in, kept.FileFields(), std::max<size_t>(plan.BatchBytes, 1), read.Zeros);
  const TBatch* previous = nullptr;
  int32_t cut = 0;
  size_t turn = 0;  // The helper whose turn it is.
  while (cut < recordCount) {
    size_t thread = 0;
    if (!helpers.empty()) {
      util::TWorkerThread& helper = *helpers[turn];
      if (firstHelper == 0 || helper.InHand() < kInHand) {
        helper.WaitForRoom();
        thread = firstHelper + turn;
        turn = (turn + 1) % helpers.size();
      }
    }
    TBatch& batch = batches[2 * thread + given[thread]++ % 2];
    const TErrorCause error =
        cutter.Cut(batch, previous, recordCount - cut, *arenas[thread], builder);
    if (error != TErrorCause::None) {
      for (auto& helper : helpers) helper->Wait();
      return error;
    }
    cut += static_cast<int32_t>(batch.Records.size());
    previous = &batch;
    if (table.Progress() != nullptr) table.Progress()->Reached(cut);
    if (thread < firstHelper) {
      FillRecords(batch, fill);
    } else {
      helpers[thread - firstHelper]->Start([&batch, &fill] { FillRecords(batch, fill); });
    }
  }
  for (auto& helper : helpers) helper->Wait();
  read.RecordsEnd = read.Zeros.End() - (previous->Filled - previous->RecordsEnd);
  read.Past.assign(previous->Bytes.data() + previous->RecordsEnd,
                   previous->Filled - previous->RecordsEnd);
  table.GoLast();
  return TErrorCause::None;
}

}  // namespace qrl2
