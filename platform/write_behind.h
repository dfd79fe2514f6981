// Writes buffers to an output on a thread of its own, so that the system's
// copying of one buffer overlaps the filling of the next. One write is in
// flight at a time; its failure is thrown by the next call.
#ifndef CVT2CSV_PLATFORM_WRITE_BEHIND_H_
#define CVT2CSV_PLATFORM_WRITE_BEHIND_H_

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/platform.h"

namespace platform {

class TWriteBehind {
 public:
  // Starts the thread; throws std::system_error when the system has none to give.
  explicit TWriteBehind(TOutputFile& file);
  // Waits for the write in flight, dropping its failure, and ends the thread.
  ~TWriteBehind();
  TWriteBehind(const TWriteBehind&) = delete;
  TWriteBehind& operator=(const TWriteBehind&) = delete;

  // Waits for the write in flight, then starts writing `data`, which must stay
  // untouched until the next call. Throws the earlier write's TIoError.
  void Start(const char* data, size_t size);
  // Waits for the write in flight; throws its TIoError.
  void Wait();

 private:
  void Run();
  // Waits, with the lock held, until no write is in flight.
  void WaitIdle(std::unique_lock<std::mutex>& lock);

  TOutputFile& File_;
  std::mutex Mutex_;
  std::condition_variable Changed_;
  const char* Data_ = nullptr;  // The write in flight, null when none is.
  size_t Size_ = 0;
  bool Stopping_ = false;
  std::exception_ptr Failure_;
  std::thread Thread_;  // Last, so that it starts once the rest is set up.
};

}  // namespace platform

#endif  // CVT2CSV_PLATFORM_WRITE_BEHIND_H_
