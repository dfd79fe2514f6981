// The program, sent a console event once its output's staged file reaches a
// size, for the tests: console_event_cvt2csv EVENT SIZE [arguments], the
// output named last and made in the current folder. Windows only.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "cvt2csv/front_end.h"
#include "platform/console.h"
#include "platform/testing/console_event.h"

namespace fs = std::filesystem;

namespace {

bool StagedReached(const std::string& staged, uintmax_t size) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(".", error)) {
    const std::string name = entry.path().filename().string();
    if (name.compare(0, staged.size(), staged) == 0 && fs::file_size(entry.path(), error) >= size &&
        !error) {
      return true;
    }
  }
  return false;
}

// Takes EVENT and SIZE off the command line and runs the program with the rest.
int RunUntilTheEvent(int argc, const char* const* argv) {
  if (argc < 4) return 2;
  const unsigned long event = std::strtoul(argv[1], nullptr, 10);
  const uintmax_t size = std::strtoull(argv[2], nullptr, 10);
  const std::string staged = "." + std::string(argv[argc - 1]) + ".";
  std::thread([event, size, staged] {
    while (!StagedReached(staged, size)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    platform::testing::DeliverConsoleEvent(event);
  }).detach();
  std::vector<const char*> rest = {argv[0]};
  rest.insert(rest.end(), argv + 3, argv + argc + 1);  // With its closing null.
  return cvt2csv::Run(argc - 2, rest.data());
}

}  // namespace

int main(int argc, char** argv) { return platform::RunWithArguments(argc, argv, RunUntilTheEvent); }
