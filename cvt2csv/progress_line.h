// A line on the console's error stream that shows how far a long conversion
// has come: shown once the work has run about a second, redrawn in place a
// few times a second within the terminal's width, and erased before the
// console says anything else and at an interruption.
#ifndef CVT2CSV_CVT2CSV_PROGRESS_LINE_H_
#define CVT2CSV_CVT2CSV_PROGRESS_LINE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/sync.h"
#include "util/progress.h"
#include "util/worker_thread.h"

namespace cvt2csv {

class TConsole;

// The line's text for work at `stage`, `done` of `total` records (total 0:
// not counted); empty for no work.
std::string ProgressText(util::TStage stage, int64_t done, int64_t total);

class TProgressLine {
 public:
  // Watches `progress` until erased; `console` erases the line before each
  // of its own lines while this lives. Without a thread to watch on, it
  // shows nothing.
  TProgressLine(const util::TProgress& progress, const TConsole& console);
  ~TProgressLine();
  TProgressLine(const TProgressLine&) = delete;
  TProgressLine& operator=(const TProgressLine&) = delete;

  // Stops watching, and erases the line where it is shown. Allocates nothing.
  void Erase();
  // Watches again after an Erase, for work after a line of the console's;
  // nothing while it watches.
  void Resume();

 private:
  void Watch();
  void Show(const std::string& text);

  const util::TProgress& Progress_;
  const TConsole& Console_;
  platform::TMutex Mutex_;
  platform::TCondition Stopping_;
  bool Stop_ = false;
  bool Watching_ = false;  // Started and not erased since; of the main thread.
  std::string Shown_;      // The text shown last.
  std::unique_ptr<util::TWorkerThread> Watcher_;
};

}  // namespace cvt2csv

#endif  // CVT2CSV_CVT2CSV_PROGRESS_LINE_H_
