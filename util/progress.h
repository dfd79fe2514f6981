// How far the table's long work has come, for a line that shows it while it
// runs: loading and writing update it, another thread reads it. A figure a
// moment behind does no harm, so no access orders any other.
#ifndef CVT2CSV_UTIL_PROGRESS_H_
#define CVT2CSV_UTIL_PROGRESS_H_

#include <atomic>
#include <cstdint>

namespace util {

enum class TStage { None, Reading, Writing, Checking };

class TProgress {
 public:
  // Begins `stage`, of `total` records (0 when it counts none).
  void Begin(TStage stage, int64_t total = 0) {
    Done_.store(0, std::memory_order_relaxed);
    Total_.store(total, std::memory_order_relaxed);
    Stage_.store(stage, std::memory_order_relaxed);
  }
  void Reached(int64_t done) { Done_.store(done, std::memory_order_relaxed); }

  TStage Stage() const { return Stage_.load(std::memory_order_relaxed); }
  int64_t Done() const { return Done_.load(std::memory_order_relaxed); }
  int64_t Total() const { return Total_.load(std::memory_order_relaxed); }

 private:
  std::atomic<TStage> Stage_{TStage::None};
  std::atomic<int64_t> Done_{0};
  std::atomic<int64_t> Total_{0};
};

}  // namespace util

#endif  // CVT2CSV_UTIL_PROGRESS_H_
