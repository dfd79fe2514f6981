// Hands out the records of a table in runs, in order, to the threads that
// turn them into text, and passes each run's text to the output in the same
// order, each thread writing its own run when every earlier one is written.
// Every writer that makes text record by record shares it.
// No thread waits for the others except for its turn at the output, and a
// turn passed wakes only the thread whose turn it now is.
#ifndef CVT2CSV_QRL2_RUN_QUEUE_H_
#define CVT2CSV_QRL2_RUN_QUEUE_H_

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>
#include <vector>

#include "platform/sync.h"
#include "qrl2/lists/record_list.h"
#include "util/progress.h"
#include "util/text_buffer.h"
#include "util/worker_thread.h"

namespace qrl2 {

// The writers' runs: about this many bytes of text and at most this many
// records; the first runs short, so that a table of long memos holds little
// of its text at a time.
constexpr size_t kRunBytes = size_t{1} << 18;
constexpr size_t kRunRecords = 4096;
constexpr size_t kFirstRunRecords = 16;

// A run of records and the text made of them, by one thread at a time.
class TRun {
 public:
  TRun() = default;
  TRun(TRun&&) = default;
  virtual ~TRun() = default;
  // Replaces Text with the text of Records. Throws what the making meets.
  virtual void MakeRun() = 0;

  // The run's records and the record number of the first (from 1).
  std::vector<const TKStringList*> Records;
  int32_t First = 0;
  util::TTextBuffer Text;
};

// Where the runs' text goes, one run at a time, in order.
class TRunOutput {
 public:
  virtual ~TRunOutput() = default;
  // Takes a run's text in its turn. Throws what the output meets.
  virtual void Write(std::string_view text) = 0;
  // Called by the thread that wrote a run once the turn is passed on: work
  // that the output asks of the writing threads beside the ordered part.
  virtual void AfterTurn() {}
};

class TRunQueue {
 public:
  // Runs hold about `runBytes` of text and at most `mostRecords` records; the
  // first ones `firstRecords`, later ones sized after the bytes per record so
  // far, so that a table of long memos holds little of its text at a time.
  // The records written so far reach `progress`, where there is one.
  // The records are `records` from `begin` to `end` (-1: to the last), and
  // `progress` counts them from `begin`.
  TRunQueue(const TKBaseList& records, TRunOutput& output, size_t runBytes, size_t firstRecords,
            size_t mostRecords, size_t mostThreads, util::TProgress* progress = nullptr,
            int32_t begin = 0, int32_t end = -1);

  // Makes and writes runs with `maker` until every record is written or the
  // queue is stopped; on at most `mostThreads` threads at once. A failure
  // stops the queue and is kept for ThrowFirstFailure.
  void Work(TRun& maker);
  // Works with `mine` on this thread and `others[i]` on `helpers[i]`, waits
  // for them all, then throws the first failure.
  void WorkOn(TRun& mine, const std::vector<TRun*>& others,
              std::vector<std::unique_ptr<util::TWorkerThread>>& helpers);
  // Makes every Work return after the run in hand, writing nothing more.
  void Stop();
  // Once every Work has returned: throws the failure of the earliest run
  // that failed, if any. Runs are taken in order and every run taken is
  // made, so that is the failure of the first record that fails, whichever
  // thread met it first.
  void ThrowFirstFailure();

 private:
  // Fills maker.Records with the next run and gives it its place; false when none is left.
  bool Take(TRun& maker, size_t& place);
  // Waits for the run's turn, writes its text and passes the turn on.
  void Hand(const TRun& maker, size_t place);
  // Keeps `failure`, of the run at `place`, when no earlier run failed, and stops.
  void Fail(size_t place, std::exception_ptr failure);

  const TKBaseList& Records_;
  TRunOutput& Output_;
  const int32_t End_;
  const size_t RunBytes_;
  const size_t MostRecords_;
  util::TProgress* const Progress_;

  platform::TMutex Mutex_;
  // A thread holds one run at a time, so the runs waiting for their turn
  // have places from Turn_ on, fewer than the threads: each waits on the
  // condition of its place modulo mostThreads, alone.
  std::vector<platform::TCondition> TurnCame_;
  int32_t NextRecord_;
  size_t RunRecords_;
  size_t NextPlace_ = 0;
  size_t Turn_ = 0;  // The place of the run to be written next.
  int64_t Written_;  // The records written, after `begin`.
  bool Stopped_ = false;
  std::exception_ptr Failure_;
  size_t FailedPlace_ = SIZE_MAX;  // SIZE_MAX too for a failure before a run was taken.
};

}  // namespace qrl2

#endif  // CVT2CSV_QRL2_RUN_QUEUE_H_
