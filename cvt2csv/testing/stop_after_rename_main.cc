// The program as a user stops it at the last moment, for the tests:
// stop_after_rename_cvt2csv [arguments] runs as cvt2csv does, and each time
// a file takes its name, SIGINT reaches it at once (POSIX only).
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>

#include "cvt2csv/front_end.h"
#include "platform/console.h"

// Takes the place of the C library's rename for this program alone.
extern "C" int rename(const char* from, const char* to) {
  const int result = ::renameat(AT_FDCWD, from, AT_FDCWD, to);
  ::raise(SIGINT);
  return result;
}

int main(int argc, char** argv) { return platform::RunWithArguments(argc, argv, cvt2csv::Run); }
