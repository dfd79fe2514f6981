// A lock and a condition to wait on, for threads that hand work to each
// other. On Windows they are the system's own slim reader/writer lock and
// condition variable: a hand-off through the C++ runtime's, which the
// toolchain builds on semaphores, took five times as long under Wine. Elsewhere
// they are the standard library's. Both meet the standard's requirements
// for a lock and a condition (std::unique_lock, wait with a predicate).
#ifndef CVT2CSV_PLATFORM_SYNC_H_
#define CVT2CSV_PLATFORM_SYNC_H_

#include <chrono>
#include <mutex>
#if !defined(_WIN32)
#include <condition_variable>
#endif

namespace platform {

#if defined(_WIN32)

class TMutex {
 public:
  TMutex() = default;
  TMutex(const TMutex&) = delete;
  TMutex& operator=(const TMutex&) = delete;
  void lock();
  void unlock();

 private:
  friend class TCondition;
  void* Lock_ = nullptr;  // The system's lock, a pointer wide, all zero when free.
};

class TCondition {
 public:
  TCondition() = default;
  TCondition(const TCondition&) = delete;
  TCondition& operator=(const TCondition&) = delete;
  // Lets the lock go, waits for a notification (or a spurious wake), and takes it again.
  void wait(std::unique_lock<TMutex>& lock);
  template <class TPredicate>
  void wait(std::unique_lock<TMutex>& lock, TPredicate ready) {
    while (!ready()) wait(lock);
  }
  // Waits as wait does until `ready()` or `time` has passed; returns ready().
  template <class TPredicate>
  bool wait_for(std::unique_lock<TMutex>& lock, std::chrono::milliseconds time, TPredicate ready) {
    const auto until = std::chrono::steady_clock::now() + time;
    while (!ready()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      WaitAtMost(lock, static_cast<unsigned long>(left.count()) + 1);
    }
    return true;
  }
  void notify_one();
  void notify_all();

 private:
  void WaitAtMost(std::unique_lock<TMutex>& lock, unsigned long milliseconds);
  void* Condition_ = nullptr;  // The system's condition, a pointer wide, all zero at first.
};

#else

using TMutex = std::mutex;
using TCondition = std::condition_variable;

#endif

}  // namespace platform

#endif  // CVT2CSV_PLATFORM_SYNC_H_
