/*
 * Starts a program as a child process, gives it an empty input, collects its output and reports
 * how it ended. Run makes a pipe each for standard output and standard error, forks, then
 * redirects and restricts the child before it turns into the program. The parent stays in ReadBoth
 * until both pipes reach their ends and reaps the child after that. The order matters: a child
 * whose pipe is full blocks until somebody reads, and its process id stays reserved for the
 * signals until waitpid.
 */
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "platform/testing/subprocess.h"

namespace platform::testing {
namespace {

// Reads both pipes to their ends; meanwhile sends the interruption, and
// makes the pause, if any, once each is due.
void ReadBoth(int outFd, int errFd, std::string& out, std::string& err, pid_t pid,
              const TRunOptions& options) {
  struct pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  int open = 2;
  char buffer[65536];
  bool interrupting = options.InterruptSignal != 0 && options.InterruptWhen;
  bool pausing = options.PauseWhen && options.WhilePaused;
  while (open > 0) {
    if (interrupting && options.InterruptWhen()) {
      ::kill(pid, options.InterruptSignal);
      interrupting = false;
    }
    if (pausing && options.PauseWhen()) {
      ::kill(pid, SIGSTOP);
      // Runs on the reading thread, so output stays in the pipes until the callback returns.
      options.WhilePaused();
      ::kill(pid, SIGCONT);
      pausing = false;
    }
    // A condition still pending needs a look every millisecond; with none left, poll sleeps until
    // output or the end of a pipe arrives.
    if (::poll(fds, 2, interrupting || pausing ? 1 : -1) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else {
        ::close(fds[i].fd);
        // poll skips a negative descriptor, so a finished pipe is not looked at again.
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

std::string BesideThisProgram(const std::string& name) {
  char path[4096];
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) throw std::runtime_error("cannot find the running program");
  std::string self(path, static_cast<size_t>(n));
  // Keeps the slash: /a/b/test and the name tool give /a/b/tool.
  return self.substr(0, self.rfind('/') + 1) + name;
}

TRunResult Run(const std::string& program, const std::vector<std::string>& args,
               const TRunOptions& options) {
  int outPipe[2], errPipe[2];
  if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) throw std::runtime_error("pipe failed");
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (!options.StdoutPath.empty()) {
      int fd = ::open(options.StdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      // _exit skips the exit handlers and stream buffers copied from the test. A setup step that
      // fails this way shows up as exit code 127.
      if (fd < 0) ::_exit(127);
      ::dup2(fd, STDOUT_FILENO);
      ::close(fd);
    } else {
      ::dup2(outPipe[1], STDOUT_FILENO);
    }
    ::dup2(errPipe[1], STDERR_FILENO);
    int input = ::open("/dev/null", O_RDONLY);
    if (input >= 0) ::dup2(input, STDIN_FILENO);
    ::close(outPipe[0]);
    ::close(outPipe[1]);
    ::close(errPipe[0]);
    ::close(errPipe[1]);
    // Comes after StdoutPath is opened, so a relative StdoutPath counts from the test's folder,
    // while a relative program path counts from the new one.
    if (!options.WorkingDirectory.empty() && ::chdir(options.WorkingDirectory.c_str()) != 0) {
      ::_exit(127);
    }
    if (options.CloseStdout) ::close(STDOUT_FILENO);
    if (options.FileSizeLimit != 0) {
      struct rlimit limit = {options.FileSizeLimit, options.FileSizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options.AddressSpaceLimit != 0) {
      struct rlimit limit = {options.AddressSpaceLimit, options.AddressSpaceLimit};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    // "nobody": file permissions apply to it, as they do not to root.
    if (options.Unprivileged && ::getuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      ::_exit(127);
    }
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  // The parent's write ends are closed by now; while one stayed open, ReadBoth would never see the
  // end of that pipe.
  TRunResult result;
  ReadBoth(outPipe[0], errPipe[0], result.Stdout, result.Stderr, pid, options);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  // A program ended by signal 9 leaves ExitCode at -1 and sets Signal to 9.
  if (WIFEXITED(status)) result.ExitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.Signal = WTERMSIG(status);
  return result;
}

}  // namespace platform::testing
