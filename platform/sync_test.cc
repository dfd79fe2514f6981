// The lock and condition on every system: turns passed back and forth, and
// a notification to all waking every waiter.
#include "platform/sync.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace platform {
namespace {

TEST(Sync, ThreadsTakeTurnsThroughACondition) {
  TMutex mutex;
  TCondition changed;
  int turn = 0;  // Even: the first thread's turn; odd: the second's.
  constexpr int kTurns = 2000;
  auto play = [&](int parity) {
    for (int i = parity; i < kTurns; i += 2) {
      std::unique_lock<TMutex> lock(mutex);
      // Turn i belongs to the thread whose parity i has: once the first thread raises turn from 0
      // to 1, only the second's predicate holds, until it makes turn 2.
      changed.wait(lock, [&] { return turn == i; });
      ++turn;
      // Only the other thread can be waiting here, so waking one is enough.
      changed.notify_one();
    }
  };
  std::thread second(play, 1);
  play(0);
  second.join();
  EXPECT_EQ(turn, kTurns);
}

TEST(Sync, NotifyAllWakesEveryWaiter) {
  TMutex mutex;
  TCondition opened;
  bool open = false;
  int through = 0;
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i) {
    waiters.emplace_back([&] {
      std::unique_lock<TMutex> lock(mutex);
      opened.wait(lock, [&] { return open; });
      ++through;
    });
  }
  {
    std::lock_guard<TMutex> lock(mutex);
    open = true;
  }
  // A waiter that gets the lock only after this call finds open already true and does not sleep,
  // so no wake-up is lost.
  opened.notify_all();
  for (std::thread& waiter : waiters) waiter.join();
  EXPECT_EQ(through, 4);
}

TEST(Sync, AWaitForEndsAtItsTimeOrWhenReady) {
  TMutex mutex;
  TCondition changed;
  bool ready = false;
  std::unique_lock<TMutex> lock(mutex);
  EXPECT_FALSE(changed.wait_for(lock, std::chrono::milliseconds(20), [&] { return ready; }));
  // The lock is still held here, so the setter cannot change ready until the wait below lets the
  // mutex go.
  std::thread setter([&] {
    std::lock_guard<TMutex> hold(mutex);
    ready = true;
    changed.notify_one();
  });
  EXPECT_TRUE(changed.wait_for(lock, std::chrono::hours(1), [&] { return ready; }));
  lock.unlock();
  setter.join();
}

}  // namespace
}  // namespace platform
