// The program as when started from the file manager in a console window of
// its own, for the tests: own_window_cvt2csv [arguments].
#include "cvt2csv/front_end.h"
#include "platform/console.h"

int main(int argc, char** argv) {
  return platform::RunWithArguments(argc, argv, cvt2csv::RunInOwnWindow);
}
