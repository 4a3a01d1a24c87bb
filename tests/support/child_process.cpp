#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <utility>

#include "support/quiet_terminal.h"

namespace {

// `fd` as the child's descriptor `target`, open across exec.
void Place(int fd, int target) {
  if (fd == target) fcntl(fd, F_SETFD, 0);
  else dup2(fd, target);
}

// The program started with the given descriptors as its standard input,
// output and error. Between fork and exec only async-signal-safe calls.
pid_t Launch(const std::string& binary, const std::vector<std::string>& arguments,
             const std::string& directory, int in, int out, int err) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(binary.c_str()));
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid != 0) return pid;
  setsid();
  Place(in, STDIN_FILENO);
  Place(out, STDOUT_FILENO);
  Place(err, STDERR_FILENO);
  struct sigaction fresh {};
  fresh.sa_handler = SIG_DFL;
  sigemptyset(&fresh.sa_mask);
  for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &fresh, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (chdir(directory.c_str()) != 0) _exit(126);
  execv(binary.c_str(), argv.data());
  _exit(127);
}

void CloseIfOpen(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Feeds the rest of `input` from `written` on, reads standard output and
// error until they close, and reaps the program; all of it before the
// deadline, or the program is killed.
RunResult Collect(pid_t pid, int in, const std::string& input, size_t written, int out, int err,
                  int timeoutSeconds) {
  RunResult result;
  const int64_t deadline = NowMicroseconds() + timeoutSeconds * 1000000LL;
  auto killAtDeadline = [&] {
    if (NowMicroseconds() < deadline) return false;
    kill(pid, SIGKILL);
    result.timedOut = true;
    return true;
  };
  int* outputs[2] = {&out, &err};
  std::string* texts[2] = {&result.out, &result.err};
  while ((out >= 0 || err >= 0) && !killAtDeadline()) {
    // Descriptors of -1 are passed over.
    struct pollfd fds[3] = {{out, POLLIN, 0}, {err, POLLIN, 0}, {in, POLLOUT, 0}};
    int left = static_cast<int>((deadline - NowMicroseconds()) / 1000) + 1;
    if (poll(fds, 3, left) < 0 && errno != EINTR) break;
    char buffer[65536];
    for (int i = 0; i < 2; ++i) {
      if (*outputs[i] < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = read(*outputs[i], buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) CloseIfOpen(*outputs[i]);
      else texts[i]->append(buffer, static_cast<size_t>(n));
    }
    if (in >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t n = write(in, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      if ((n < 0 && errno != EINTR) || written == input.size()) CloseIfOpen(in);
    }
  }
  CloseIfOpen(in);
  CloseIfOpen(out);
  CloseIfOpen(err);
  // The outputs may close before the program ends.
  int status = 0;
  for (;;) {
    pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid) break;
    if (ended < 0 && errno != EINTR) return result;
    if (killAtDeadline()) {
      waitpid(pid, &status, 0);
      break;
    }
    usleep(1000);
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace

int64_t NowMicroseconds() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000LL + now.tv_nsec / 1000;
}

RunResult RunProgram(const std::string& binary, const std::vector<std::string>& arguments,
                     const std::string& directory, const std::string& input, int timeoutSeconds,
                     Output output) {
  // A program that ends before it has read all its input must not take the
  // test with it.
  signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) return {};
  // Input that fits in the pipe is there before the program starts, as keys
  // typed ahead are: the program's first look at the keyboard sees them.
  size_t written = 0;
  if (!input.empty() && input.size() <= 65536) {
    ssize_t n = write(in[1], input.data(), input.size());
    if (n > 0) written = static_cast<size_t>(n);
  }
  // Closed before the program starts: its first write finds no reader.
  if (output == Output::kNobodyReads) CloseIfOpen(out[0]);
  pid_t pid = Launch(binary, arguments, directory, in[0], out[1], err[1]);
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (written == input.size()) CloseIfOpen(in[1]);
  if (pid < 0) {
    CloseIfOpen(in[1]);
    CloseIfOpen(out[0]);
    CloseIfOpen(err[0]);
    return {};
  }
  return Collect(pid, in[1], input, written, out[0], err[0], timeoutSeconds);
}

RunResult RunProgram(const std::string& binary, const std::vector<std::string>& arguments,
                     const std::string& directory, QuietInput input) {
  signal(SIGPIPE, SIG_IGN);
  int out[2] = {-1, -1}, err[2] = {-1, -1};
  QuietTerminal terminal;
  int in = -1;
  if (input == QuietInput::kNull) in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  else if (terminal.Opened()) in = fcntl(terminal.Side(), F_DUPFD_CLOEXEC, 0);
  pid_t pid = -1;
  if (in >= 0 && pipe2(out, O_CLOEXEC) == 0 && pipe2(err, O_CLOEXEC) == 0) {
    pid = Launch(binary, arguments, directory, in, out[1], err[1]);
  }
  CloseIfOpen(in);
  CloseIfOpen(out[1]);
  CloseIfOpen(err[1]);
  RunResult result;
  if (pid > 0) {
    result = Collect(pid, -1, "", 0, out[0], err[0], 60);  // closes both
  } else {
    CloseIfOpen(out[0]);
    CloseIfOpen(err[0]);
  }
  return result;
}

RunResult RunProgramOn(const std::string& binary, const std::vector<std::string>& arguments,
                       const std::string& directory, int inputFd) {
  signal(SIGPIPE, SIG_IGN);
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) return {};
  pid_t pid = Launch(binary, arguments, directory, inputFd, out[1], err[1]);
  close(out[1]);
  close(err[1]);
  if (pid < 0) {
    CloseIfOpen(out[0]);
    CloseIfOpen(err[0]);
    return {};
  }
  return Collect(pid, -1, "", 0, out[0], err[0], 60);
}

BackgroundProgram::BackgroundProgram(BackgroundProgram&& other) noexcept
    : pid(std::exchange(other.pid, -1)),
      output(std::exchange(other.output, -1)),
      errors(std::exchange(other.errors, -1)) {}

BackgroundProgram& BackgroundProgram::operator=(BackgroundProgram&& other) noexcept {
  if (this != &other) {
    this->~BackgroundProgram();
    pid = std::exchange(other.pid, -1);
    output = std::exchange(other.output, -1);
    errors = std::exchange(other.errors, -1);
  }
  return *this;
}

BackgroundProgram::~BackgroundProgram() {
  if (pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  CloseIfOpen(output);
  CloseIfOpen(errors);
}

bool BackgroundProgram::Ended() const {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid;
}

BackgroundProgram StartProgram(const std::string& binary, const std::vector<std::string>& arguments,
                               const std::string& directory, const std::string& inputFile) {
  BackgroundProgram program;
  int in = open(inputFile.empty() ? "/dev/null" : inputFile.c_str(), O_RDONLY | O_CLOEXEC);
  int out[2], err[2];
  if (in < 0) return program;
  if (pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) {
    close(in);
    return program;
  }
  program.pid = Launch(binary, arguments, directory, in, out[1], err[1]);
  close(in);
  close(out[1]);
  close(err[1]);
  program.output = out[0];
  program.errors = err[0];
  return program;
}

RunResult WaitForProgram(BackgroundProgram& program, int timeoutSeconds) {
  if (program.pid <= 0) return {};
  RunResult result =
      Collect(program.pid, -1, "", 0, program.output, program.errors, timeoutSeconds);
  program.pid = program.output = program.errors = -1;
  return result;
}

RunResult WaitForProgram(BackgroundProgram&& program, int timeoutSeconds) {
  return WaitForProgram(program, timeoutSeconds);
}

bool WaitUntilWaiting(const BackgroundProgram& program, const std::string& binary, int seconds) {
  // As the system names the process: the file name, at most 15 bytes.
  const std::string name = binary.substr(binary.rfind('/') + 1).substr(0, 15);
  const std::string statPath = "/proc/" + std::to_string(program.pid) + "/stat";
  const int64_t deadline = NowMicroseconds() + seconds * 1000000LL;
  while (NowMicroseconds() < deadline) {
    std::ifstream in(statPath);
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // "pid (name) state ...": the program itself, not the child before exec.
    const size_t open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 2 >= stat.size()) {
      return false;
    }
    const char state = stat[close + 2];
    if (state == 'Z' || state == 'X') return false;
    if (stat.compare(open + 1, close - open - 1, name) == 0 && state == 'S') return true;
    usleep(1000);
  }
  return false;
}
