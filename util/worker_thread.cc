#include "util/worker_thread.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/process.h"

namespace util {

TWorkerThread::TWorkerThread(size_t depth)
    : Depth_(std::max<size_t>(depth, 1)), Thread_([this] { Run(); }) {}

TWorkerThread::~TWorkerThread() {
  {
    std::unique_lock<platform::TMutex> lock(Mutex_);
    WaitForRoom(lock, 0, false);
    Stopping_ = true;
  }
  Changed_.notify_all();
  Thread_.join();
}

void TWorkerThread::WaitForRoom(std::unique_lock<platform::TMutex>& lock, size_t most,
                                bool rethrow) {
  Changed_.wait(lock, [this, most] { return Tasks_.size() <= most; });
  if (rethrow && Failure_) std::rethrow_exception(std::exchange(Failure_, nullptr));
}

void TWorkerThread::Start(std::function<void()> task) {
  {
    std::unique_lock<platform::TMutex> lock(Mutex_);
    WaitForRoom(lock, Depth_ - 1, true);
    Tasks_.push_back(std::move(task));
  }
  Changed_.notify_all();
}

void TWorkerThread::WaitForRoom() {
  std::unique_lock<platform::TMutex> lock(Mutex_);
  WaitForRoom(lock, Depth_ - 1, true);
}

void TWorkerThread::Wait() {
  std::unique_lock<platform::TMutex> lock(Mutex_);
  WaitForRoom(lock, 0, true);
}

size_t TWorkerThread::InHand() const {
  std::lock_guard<platform::TMutex> lock(Mutex_);
  return Tasks_.size();
}

void TWorkerThread::Run() {
  std::unique_lock<platform::TMutex> lock(Mutex_);
  for (;;) {
    Changed_.wait(lock, [this] { return !Tasks_.empty() || Stopping_; });
    if (Tasks_.empty()) return;
    // Stays queued while it runs, so that it counts as in hand.
    std::function<void()>& task = Tasks_.front();
    lock.unlock();
    std::exception_ptr failure;
    try {
      task();
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    if (failure) {
      Failure_ = failure;
      Tasks_.clear();
    } else {
      Tasks_.pop_front();
    }
    Changed_.notify_all();
  }
}

unsigned HelpersWanted(unsigned most) {
  const unsigned processors = platform::UsableProcessors();
  return std::min(processors > 1 ? processors - 1 : 0, most);
}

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
