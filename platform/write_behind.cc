/*
 * Hands one buffer at a time to a thread that writes it. Data_, guarded by Mutex_, is the state
 * both sides share: Start sets it, Run clears it after the write, and callers wait on Changed_
 * until it is null. A null `data` would therefore count as no write at all.
 */
#include "platform/write_behind.h"

#include <utility>

namespace platform {

TWriteBehind::TWriteBehind(TOutputFile& file) : File_(file), Thread_([this] { Run(); }) {}

TWriteBehind::~TWriteBehind() {
  {
    std::unique_lock<std::mutex> lock(Mutex_);
    WaitIdle(lock);
    Stopping_ = true;
  }
  Changed_.notify_all();
  Thread_.join();
}

void TWriteBehind::WaitIdle(std::unique_lock<std::mutex>& lock) {
  Changed_.wait(lock, [this] { return Data_ == nullptr; });
}

void TWriteBehind::Start(const char* data, size_t size) {
  {
    std::unique_lock<std::mutex> lock(Mutex_);
    WaitIdle(lock);
    // Taking the failure out clears it, so it is thrown once; the new buffer is then not started.
    if (Failure_) std::rethrow_exception(std::exchange(Failure_, nullptr));
    Data_ = data;
    Size_ = size;
  }
  Changed_.notify_all();
}

void TWriteBehind::Wait() {
  std::unique_lock<std::mutex> lock(Mutex_);
  WaitIdle(lock);
  if (Failure_) std::rethrow_exception(std::exchange(Failure_, nullptr));
}

void TWriteBehind::Run() {
  std::unique_lock<std::mutex> lock(Mutex_);
  for (;;) {
    Changed_.wait(lock, [this] { return Data_ != nullptr || Stopping_; });
    if (Data_ == nullptr) return;
    // The lock is free during the slow write. Data_ and Size_ stay fixed meanwhile, because Start
    // waits for Data_ to be null.
    lock.unlock();
    std::exception_ptr failure;
    try {
      File_.Write(Data_, Size_);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    Failure_ = failure;
    // Cleared under the same lock that set Failure_, so a caller that wakes finds the outcome in
    // place.
    Data_ = nullptr;
    Changed_.notify_all();
  }
}

}  // namespace platform
