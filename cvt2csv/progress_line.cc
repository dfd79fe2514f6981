#include "cvt2csv/progress_line.h"

#include <chrono>
#include <system_error>

#include "cvt2csv/console.h"
#include "platform/console.h"
#include "platform/io_error.h"
#include "util/thousands.h"

namespace cvt2csv {
namespace {

// Work shorter than this shows no line; once shown, it changes this often.
constexpr std::chrono::milliseconds kFirstShown(1000);
constexpr std::chrono::milliseconds kRedrawn(250);

}  // namespace

std::string ProgressText(util::TStage stage, int64_t done, int64_t total) {
  auto counted = [done, total](const char* doing) {
    std::string text = std::string(doing) + ": " + util::Thousands(static_cast<uint64_t>(done));
    if (total <= 0) return text + " records";
    return text + " of " + util::Thousands(static_cast<uint64_t>(total)) + " records (" +
           std::to_string(done * 100 / total) + "%)";
  };
  switch (stage) {
    case util::TStage::Reading:
      return counted("Reading the catalog");
    case util::TStage::Writing:
      return counted("Writing");
    case util::TStage::Checking:
      return "Checking the workbook";
    case util::TStage::None:
      break;
  }
  return {};
}

TProgressLine::TProgressLine(const util::TProgress& progress, const TConsole& console)
    : Progress_(progress), Console_(console) {
  try {
    Watcher_ = std::make_unique<util::TWorkerThread>();
  } catch (const std::system_error&) {
    return;  // The conversion goes on without the line.
  }
  try {
    platform::WriteToOwnErrorStream({});  // Kept before any library quiets standard error.
  } catch (const platform::TIoError&) {
    return;
  }
  Resume();
}

void TProgressLine::Resume() {
  if (!Watcher_ || Watching_) return;
  Watching_ = true;
  Stop_ = false;
  Watcher_->Start([this] { Watch(); });
  Console_.Overlay(this);
}

TProgressLine::~TProgressLine() { Erase(); }

void TProgressLine::Erase() {
  Console_.Overlay(nullptr);
  if (!Watcher_ || !Watching_) return;
  Watching_ = false;
  {
    std::lock_guard<platform::TMutex> lock(Mutex_);
    Stop_ = true;
  }
  Stopping_.notify_one();
  try {
    Watcher_->Wait();
  } catch (...) {
    // Watch throws nothing that matters here: the line is erased all the same.
  }
  // Blanks over the line, and back to its start. No allocation.
  platform::ErasePlacedLine();
  Shown_.clear();
}

void TProgressLine::Watch() {
  std::unique_lock<platform::TMutex> lock(Mutex_);
  if (Stopping_.wait_for(lock, kFirstShown, [this] { return Stop_; })) return;
  do {
    Show(ProgressText(Progress_.Stage(), Progress_.Done(), Progress_.Total()));
  } while (!Stopping_.wait_for(lock, kRedrawn, [this] { return Stop_; }));
}

void TProgressLine::Show(const std::string& text) {
  if (text.empty() || text == Shown_) return;
  try {
    platform::PlaceLine(text);
    Shown_ = text;
  } catch (const platform::TIoError&) {
    Stop_ = true;  // Nowhere to show it.
  }
}

}  // namespace cvt2csv
