// A lock and a condition to wait on, for threads that hand work to each
// other. On Windows they are the system's own slim reader/writer lock and
// condition variable: a hand-off through the C++ runtime's, which the
// toolchain builds on semaphores, took five times as long under Wine. Elsewhere
// they are the standard library's. Both meet the standard's requirements
// for a lock and a condition (std::unique_lock, wait with a predicate).
#ifndef CVT2CSV_PLATFORM_SYNC_H_
#define CVT2CSV_PLATFORM_SYNC_H_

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
  void notify_one();
  void notify_all();

 private:
  void* Condition_ = nullptr;  // The system's condition, a pointer wide, all zero at first.
};

#else

using TMutex = std::mutex;
using TCondition = std::condition_variable;

#endif

}  // namespace platform

#endif  // CVT2CSV_PLATFORM_SYNC_H_
