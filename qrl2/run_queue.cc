#include "qrl2/run_queue.h"

#include <algorithm>

namespace qrl2 {

TRunQueue::TRunQueue(const TKBaseList& records, TRunOutput& output, size_t runBytes,
                     size_t firstRecords, size_t mostRecords, size_t mostThreads,
                     util::TProgress* progress, int32_t begin, int32_t end)
    : Records_(records),
      Output_(output),
      End_(end < 0 ? records.Count() : end),
      RunBytes_(runBytes),
      MostRecords_(mostRecords),
      Progress_(progress),
      TurnCame_(std::max<size_t>(mostThreads, 1)),
      NextRecord_(begin),
      RunRecords_(firstRecords),
      Written_(begin) {}

void TRunQueue::Work(TRun& maker) {
  size_t place = SIZE_MAX;
  try {
    while (Take(maker, place)) {
      maker.MakeRun();
      Hand(maker, place);
      place = SIZE_MAX;
      Output_.AfterTurn();
    }
  } catch (...) {
    Fail(place, std::current_exception());
  }
}

void TRunQueue::WorkOn(TRun& mine, const std::vector<TRun*>& others,
                       std::vector<std::unique_ptr<util::TWorkerThread>>& helpers) {
  // Nothing is in flight and the task fits in the function object, so this
  // cannot throw; nor can Work, which keeps a failure for the queue.
  for (size_t i = 0; i < helpers.size(); ++i) {
    helpers[i]->Start([this, other = others[i]] { Work(*other); });
  }
  Work(mine);
  for (auto& helper : helpers) helper->Wait();
  ThrowFirstFailure();
}

void TRunQueue::Fail(size_t place, std::exception_ptr failure) {
  {
    std::lock_guard<platform::TMutex> lock(Mutex_);
    if (!Failure_ || place < FailedPlace_) {
      Failure_ = std::move(failure);
      FailedPlace_ = place;
    }
  }
  Stop();
}

void TRunQueue::Stop() {
  {
    std::lock_guard<platform::TMutex> lock(Mutex_);
    Stopped_ = true;
  }
  for (platform::TCondition& turn : TurnCame_) turn.notify_all();
}

void TRunQueue::ThrowFirstFailure() {
  std::lock_guard<platform::TMutex> lock(Mutex_);
  if (Failure_) std::rethrow_exception(Failure_);
}

bool TRunQueue::Take(TRun& maker, size_t& place) {
  maker.Records.clear();
  maker.Records.reserve(MostRecords_);  // So that nothing below can throw.
  std::lock_guard<platform::TMutex> lock(Mutex_);
  const int32_t count = End_;
  if (Stopped_ || NextRecord_ >= count) return false;
  maker.First = NextRecord_ + 1;
  const size_t take = std::min(RunRecords_, static_cast<size_t>(count - NextRecord_));
  for (size_t i = 0; i < take; ++i) maker.Records.push_back(Records_.Get(NextRecord_++));
  place = NextPlace_++;
  return true;
}

void TRunQueue::Hand(const TRun& maker, size_t place) {
  std::unique_lock<platform::TMutex> lock(Mutex_);
  TurnCame_[place % TurnCame_.size()].wait(lock, [&] { return Stopped_ || Turn_ == place; });
  if (Stopped_) return;
  // Only the run whose turn it is writes, so the output needs no lock of its
  // own; the queue's lock is let go meanwhile, for others to take runs.
  lock.unlock();
  Output_.Write(maker.Text.View());
  const size_t perRecord = std::max<size_t>(1, maker.Text.View().size() / maker.Records.size());
  lock.lock();
  RunRecords_ = std::clamp<size_t>(RunBytes_ / perRecord, 1, MostRecords_);
  Written_ += static_cast<int64_t>(maker.Records.size());
  if (Progress_ != nullptr) Progress_->Reached(Written_);
  ++Turn_;
  platform::TCondition& next = TurnCame_[Turn_ % TurnCame_.size()];
  lock.unlock();
  next.notify_one();
}

}  // namespace qrl2
