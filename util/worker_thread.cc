#include "util/worker_thread.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/process.h"

namespace util {

TWorkerThread::TWorkerThread() : Thread_([this] { Run(); }) {}

TWorkerThread::~TWorkerThread() {
  {
    std::unique_lock<platform::TMutex> lock(Mutex_);
    WaitIdle(lock, false);
    Stopping_ = true;
  }
  Changed_.notify_all();
  Thread_.join();
}

void TWorkerThread::WaitIdle(std::unique_lock<platform::TMutex>& lock, bool rethrow) {
  Changed_.wait(lock, [this] { return !Task_; });
  if (rethrow && Failure_) std::rethrow_exception(std::exchange(Failure_, nullptr));
}

void TWorkerThread::Start(std::function<void()> task) {
  {
    std::unique_lock<platform::TMutex> lock(Mutex_);
    WaitIdle(lock, true);
    Task_ = std::move(task);
  }
  Changed_.notify_all();
}

void TWorkerThread::Wait() {
  std::unique_lock<platform::TMutex> lock(Mutex_);
  WaitIdle(lock, true);
}

void TWorkerThread::Run() {
  std::unique_lock<platform::TMutex> lock(Mutex_);
  for (;;) {
    Changed_.wait(lock, [this] { return Task_ || Stopping_; });
    if (!Task_) return;
    lock.unlock();
    std::exception_ptr failure;
    try {
      Task_();
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    Failure_ = failure;
    Task_ = nullptr;
    Changed_.notify_all();
  }
}

unsigned HelpersWanted(unsigned most) {
  const unsigned processors = platform::UsableProcessors();
  return std::min(processors > 1 ? processors - 1 : 0, most);
}

std::vector<std::unique_ptr<TWorkerThread>> StartHelpers(unsigned count) {
  std::vector<std::unique_ptr<TWorkerThread>> helpers;
  helpers.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    try {
      helpers.push_back(std::make_unique<TWorkerThread>());
    } catch (const std::system_error&) {
      break;
    }
  }
  return helpers;
}

}  // namespace util
