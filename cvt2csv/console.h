// Where the program's own lines go.
#ifndef CVT2CSV_CVT2CSV_CONSOLE_H_
#define CVT2CSV_CVT2CSV_CONSOLE_H_

#include <string_view>

#include "cvt2csv/progress_line.h"
#include "platform/console.h"

namespace cvt2csv {

// Where the program's own lines go: standard output, or standard error when
// the CSV itself goes to standard output. Every line ends with the
// system's line end (platform::kConsoleLineEnd). A
// console that is closed or full does not stop a conversion: its lines are
// lost, and the exit code still tells the outcome.
class TConsole {
 public:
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
