// Runs one task at a time on a thread of its own, so that the task overlaps
// what the caller does meanwhile. A task's exception is thrown to the caller
// by the next Start or Wait.
#ifndef CVT2CSV_UTIL_WORKER_THREAD_H_
#define CVT2CSV_UTIL_WORKER_THREAD_H_

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sync.h"

namespace util {

class TWorkerThread {
 public:
  // Throws std::system_error when the system has no thread to give.
  TWorkerThread();
  // Waits for the task in flight, dropping its exception, and ends the thread.
  ~TWorkerThread();
  TWorkerThread(const TWorkerThread&) = delete;
  TWorkerThread& operator=(const TWorkerThread&) = delete;

  // Waits for the task in flight, then starts `task`; throws the earlier task's exception.
  void Start(std::function<void()> task);
  // Waits for the task in flight; throws its exception.
  void Wait();

 private:
  void Run();
  // With the lock held: waits until no task is in flight, then throws its exception.
  void WaitIdle(std::unique_lock<platform::TMutex>& lock, bool rethrow);

  platform::TMutex Mutex_;
  platform::TCondition Changed_;
  std::function<void()> Task_;  // The task in flight, empty when none is.
  bool Stopping_ = false;
  std::exception_ptr Failure_;
  std::thread Thread_;  // Last, so that it starts once the rest is set up.
};

// How many helpers a task shared with the calling thread may have: one for
// each further processor the process may use, at most `most`.
unsigned HelpersWanted(unsigned most);

// Up to `count` started worker threads: fewer when the system has no more
// to give, so that the work goes to those there are.
std::vector<std::unique_ptr<TWorkerThread>> StartHelpers(unsigned count);

}  // namespace util

#endif  // CVT2CSV_UTIL_WORKER_THREAD_H_
