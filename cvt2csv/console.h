// Where the program's own lines go.
#ifndef CVT2CSV_CVT2CSV_CONSOLE_H_
#define CVT2CSV_CVT2CSV_CONSOLE_H_

#include <string_view>

#include "cvt2csv/progress_line.h"
#include "platform/console.h"

namespace cvt2csv {

// Where the program's lines go. Its words (the banner, outcomes, reasons,
// rescue lines) go to standard error on POSIX, so that standard output
// carries only what a script reads; on Windows to standard output, as its
// users' batch files expect, or to standard error when the CSV itself goes
// to standard output. Data (a description, the help, the version) goes to
// standard output. Every line ends with the system's line end
// (platform::kConsoleLineEnd). A console that is closed or full does not
// stop a conversion: its lines are lost, and the exit code still tells the
// outcome.
class TConsole {
 public:
  enum class TStream { Words, Output };
  explicit TConsole(TStream stream = TStream::Words)
      : Errors_(stream == TStream::Words && !platform::kWindows) {}
  void UseErrorStream() { Errors_ = true; }
  bool TakesUtf8() const { return platform::ConsoleTakesUtf8(Errors_); }
  // Allocates nothing, so that running out of memory can still be reported.
  void Write(std::string_view text) const {
    if (Overlay_ != nullptr) Overlay_->Erase();
    try {
      if (Errors_) {
        platform::WriteToErrorConsole(text);
      } else {
        platform::WriteToConsole(text);
      }
    } catch (const platform::TIoError&) {
      // Nowhere else to say it.
    }
  }
  void Line(std::string_view text) const {
    Write(text);
    Write(platform::kConsoleLineEnd);
  }

  // The progress line to erase before the console's next line; none for null.
  void Overlay(TProgressLine* line) const { Overlay_ = line; }

 private:
  bool Errors_ = false;
  mutable TProgressLine* Overlay_ = nullptr;
};

}  // namespace cvt2csv

#endif  // CVT2CSV_CVT2CSV_CONSOLE_H_
