// Runs tasks one after another on a thread of its own, so that they overlap
// what the caller does meanwhile. A task's exception is thrown to the caller
// by the next Start or Wait; the tasks queued behind it are dropped unrun.
#ifndef CVT2CSV_UTIL_WORKER_THREAD_H_
#define CVT2CSV_UTIL_WORKER_THREAD_H_

#include <cstddef>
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
  // Holds at most `depth` tasks at a time, the one running included.
  // Throws std::system_error when the system has no thread to give.
  explicit TWorkerThread(size_t depth = 1);
  // Waits for the tasks in hand, dropping their exception, and ends the thread.
  ~TWorkerThread();
  TWorkerThread(const TWorkerThread&) = delete;
  TWorkerThread& operator=(const TWorkerThread&) = delete;

  // Queues `task`, first waiting while `depth` tasks are in hand; throws an
  // earlier task's exception instead.
  void Start(std::function<void()> task);
  // Waits until a task can be queued without waiting; throws the exception
  // of one that failed.
  void WaitForRoom();
  // Waits until every task in hand is done; throws the exception of one that failed.
  void Wait();
  // The tasks queued or running, at the moment of asking.
  size_t InHand() const;

 private:
  void Run();
  // With the lock held: waits until at most `most` tasks are in hand, then
  // throws the exception of one that failed.
  void WaitForRoom(std::unique_lock<platform::TMutex>& lock, size_t most, bool rethrow);

  // The tasks in hand, InHand_ of them from slot Head_ on, the first running;
  // slots made at the start, so that queueing a task allocates nothing.
  std::vector<std::function<void()>> Slots_;
  size_t Head_ = 0;
  size_t InHand_ = 0;
  mutable platform::TMutex Mutex_;
  platform::TCondition Changed_;
  bool Stopping_ = false;
  std::exception_ptr Failure_;
  std::thread Thread_;  // Last, so that it starts once the rest is set up.
};

// How many helpers a task shared with the calling thread may have: one for
// each further processor the process may use, at most `most`.
unsigned HelpersWanted(unsigned most);
// For a test program that must run every helper on any machine, even one
// of one processor: from now on HelpersWanted answers `most`.
void WantEveryHelper();

// Up to `count` started worker threads of the given depth: fewer when the
// system has no more to give, so that the work goes to those there are.
std::vector<std::unique_ptr<TWorkerThread>> StartHelpers(unsigned count, size_t depth = 1);

}  // namespace util

#endif  // CVT2CSV_UTIL_WORKER_THREAD_H_
