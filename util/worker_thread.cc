/*
 * Runs queued tasks in order on one thread, through a ring of slots guarded by one mutex. A caller
 * waits for room, puts its task behind the last and wakes the thread, which runs it unlocked,
 * frees its slot and wakes those waiting. A failure empties the ring and is kept until a call that
 * rethrows takes it.
 */
#include "util/worker_thread.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <utility>

#include "platform/process.h"

namespace util {

TWorkerThread::TWorkerThread(size_t depth)
    : Slots_(std::max<size_t>(depth, 1)), Thread_([this] { Run(); }) {}

TWorkerThread::~TWorkerThread() {
  {
    std::unique_lock<platform::TMutex> lock(Mutex_);
    // An exception leaving a destructor would end the program, so none is rethrown.
    WaitForRoom(lock, 0, false);
    Stopping_ = true;
  }
  Changed_.notify_all();
  Thread_.join();
}

void TWorkerThread::WaitForRoom(std::unique_lock<platform::TMutex>& lock, size_t most,
                                bool rethrow) {
  Changed_.wait(lock, [this, most] { return InHand_ <= most; });
  // The exchange clears Failure_, so a failure is thrown once and the worker can go on.
  if (rethrow && Failure_) std::rethrow_exception(std::exchange(Failure_, nullptr));
}

void TWorkerThread::Start(std::function<void()> task) {
  {
    std::unique_lock<platform::TMutex> lock(Mutex_);
    WaitForRoom(lock, Slots_.size() - 1, true);
    // With 3 slots, Head_ at 2 and 2 tasks in hand, the new one goes to slot (2 + 2) % 3 = 1.
    Slots_[(Head_ + InHand_) % Slots_.size()] = std::move(task);
    ++InHand_;
  }
  Changed_.notify_all();
}

void TWorkerThread::WaitForRoom() {
  std::unique_lock<platform::TMutex> lock(Mutex_);
  WaitForRoom(lock, Slots_.size() - 1, true);
}

void TWorkerThread::Wait() {
  std::unique_lock<platform::TMutex> lock(Mutex_);
  WaitForRoom(lock, 0, true);
}

size_t TWorkerThread::InHand() const {
  std::lock_guard<platform::TMutex> lock(Mutex_);
  return InHand_;
}

void TWorkerThread::Run() {
  std::unique_lock<platform::TMutex> lock(Mutex_);
  for (;;) {
    Changed_.wait(lock, [this] { return InHand_ > 0 || Stopping_; });
    // Stopping_ alone does not end the loop: tasks still in hand are run first.
    if (InHand_ == 0) return;
    // Stays in hand while it runs; Start fills other slots meanwhile.
    std::function<void()>& task = Slots_[Head_];
    lock.unlock();
    std::exception_ptr failure;
    try {
      task();
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    const size_t done = failure ? InHand_ : 1;
    // Cleared before InHand_ falls, so what a task captured is destroyed by the time Wait returns.
    for (size_t i = 0; i < done; ++i) Slots_[(Head_ + i) % Slots_.size()] = nullptr;
    if (failure) Failure_ = failure;
    Head_ = (Head_ + done) % Slots_.size();
    InHand_ -= done;
    Changed_.notify_all();
  }
}

namespace {
std::atomic<bool> gEveryHelper{false};
}  // namespace

unsigned HelpersWanted(unsigned most) {
  if (gEveryHelper) return most;
  const unsigned processors = platform::UsableProcessors();
  // One processor is left to the calling thread: with `most` 4, 8 processors give 4 helpers, 3
  // give 2 and 1 gives none.
  return std::min(processors > 1 ? processors - 1 : 0, most);
}

void WantEveryHelper() { gEveryHelper = true; }

std::vector<std::unique_ptr<TWorkerThread>> StartHelpers(unsigned count, size_t depth) {
  std::vector<std::unique_ptr<TWorkerThread>> helpers;
  helpers.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    try {
      helpers.push_back(std::make_unique<TWorkerThread>(depth));
    } catch (const std::system_error&) {
      break;
    }
  }
  return helpers;
}

}  // namespace util
