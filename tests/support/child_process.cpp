#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

int64_t NowMs() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

enum class InputKind { kGiven, kNull, kOpenPipe };

RunResult Run(const std::string& binary, const std::vector<std::string>& arguments,
              const std::string& directory, const std::string& input, InputKind kind,
              int timeoutSeconds) {
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) return {};
  if (kind == InputKind::kNull) {
    close(in[0]);
    in[0] = open("/dev/null", O_RDONLY | O_CLOEXEC);
  }
  // Input that fits in the pipe is there before the program starts, as keys
  // typed ahead are: the program's first look at the keyboard sees them.
  size_t written = 0;
  if (!input.empty() && input.size() <= 65536) {
    ssize_t n = write(in[1], input.data(), input.size());
    if (n > 0) written = static_cast<size_t>(n);
  }
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    if (chdir(directory.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  signal(SIGPIPE, SIG_IGN);
  // A pipe held open stays so, unwritten, until the program has ended.
  int heldOpen = -1;
  if (kind == InputKind::kOpenPipe) {
    heldOpen = in[1];
    in[1] = -1;
  } else if (written == input.size()) {
    close(in[1]);
    in[1] = -1;
  }
  RunResult result;
  int64_t deadline = NowMs() + timeoutSeconds * 1000LL;
  bool outOpen = true, errOpen = true;
  while (outOpen || errOpen) {
    struct pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
    int left = static_cast<int>(deadline - NowMs());
    if (left <= 0) {
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, in[1] >= 0 ? 3 : 2, left) < 0 && errno != EINTR) break;
    char buffer[65536];
    for (int i = 0; i < 2; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) (i == 0 ? outOpen : errOpen) = false;
      else (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
    }
    if (in[1] >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t n = write(in[1], input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      if (n < 0 || written == input.size()) {
        close(in[1]);
        in[1] = -1;
      }
    }
  }
  if (in[1] >= 0) close(in[1]);
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (heldOpen >= 0) close(heldOpen);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace

RunResult RunProgram(const std::string& binary, const std::vector<std::string>& arguments,
                     const std::string& directory, const std::string& input,
                     int timeoutSeconds) {
  return Run(binary, arguments, directory, input, InputKind::kGiven, timeoutSeconds);
}

RunResult RunProgram(const std::string& binary, const std::vector<std::string>& arguments,
                     const std::string& directory, QuietInput input) {
  return Run(binary, arguments, directory, "",
             input == QuietInput::kNull ? InputKind::kNull : InputKind::kOpenPipe, 60);
}
