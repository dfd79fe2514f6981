// A worker's queue: tasks run in order with no more in hand than its depth,
// and a failure reaches the caller once, dropping what was queued behind it.
#include "util/worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace util {
namespace {

// Holds the tasks that pass it until it is opened.
class TGate {
 public:
  void Pass() {
    std::unique_lock<std::mutex> lock(Mutex_);
    Opened_.wait(lock, [this] { return Open_; });
  }
  void Open() {
    {
      std::lock_guard<std::mutex> lock(Mutex_);
      Open_ = true;
    }
    Opened_.notify_all();
  }

 private:
  std::mutex Mutex_;
  std::condition_variable Opened_;
  bool Open_ = false;
};

TEST(WorkerThread, RunsTasksInOrderWithNoMoreInHandThanItsDepth) {
  for (size_t depth : {size_t{1}, size_t{2}, size_t{3}}) {
    TWorkerThread worker(depth);
    std::vector<int> order;
    std::vector<size_t> inHand;
    for (int i = 0; i < 200; ++i) {
      worker.Start([&, i] {
        order.push_back(i);
        inHand.push_back(worker.InHand());
      });
    }
    worker.Wait();
    EXPECT_EQ(worker.InHand(), 0u);
    ASSERT_EQ(order.size(), 200u) << "depth " << depth;
    for (int i = 0; i < 200; ++i) {
      EXPECT_EQ(order[static_cast<size_t>(i)], i);
      EXPECT_GE(inHand[static_cast<size_t>(i)], 1u);
      EXPECT_LE(inHand[static_cast<size_t>(i)], depth) << "depth " << depth;
    }
  }
}

TEST(WorkerThread, CountsWhatIsQueuedBehindTheRunningTask) {
  TWorkerThread worker(2);
  TGate gate;
  worker.Start([&] { gate.Pass(); });
  worker.Start([] {});
  EXPECT_EQ(worker.InHand(), 2u);
  gate.Open();
  worker.WaitForRoom();
  EXPECT_LE(worker.InHand(), 1u);
  worker.Wait();
  EXPECT_EQ(worker.InHand(), 0u);
}

TEST(WorkerThread, AFailureReachesTheCallerOnceAndDropsTheTasksBehindIt) {
  TWorkerThread worker(3);
  TGate gate;
  std::atomic<bool> ranBehind{false};
  worker.Start([&] {
    gate.Pass();
    throw std::runtime_error("task failed");
  });
  worker.Start([&] { ranBehind = true; });
  gate.Open();
  EXPECT_THROW(worker.Wait(), std::runtime_error);
  EXPECT_FALSE(ranBehind);
  // The worker goes on with the next task, and the failure is not thrown twice.
  std::atomic<bool> ranAfter{false};
  worker.Start([&] { ranAfter = true; });
  EXPECT_NO_THROW(worker.Wait());
  EXPECT_TRUE(ranAfter);
}

}  // namespace
}  // namespace util
