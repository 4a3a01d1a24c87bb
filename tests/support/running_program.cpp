/*
 * Starts a program with three pipes as its standard streams and keeps hold of it until its end.
 * The constructor forks and executes it, WaitUntilWaiting polls its state in /proc, and Finish
 * gathers both output streams and the exit status. The process id is the shared state: Finish
 * reaps the child and clears it, so Finish comes last and the destructor then only closes
 * descriptors.
 */
#include "support/running_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

namespace {

int64_t NowMs() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

RunningProgram::RunningProgram(const std::string& binary, const std::vector<std::string>& arguments,
                               const std::string& directory) {
  // Linux keeps at most 15 bytes of a process name, so a longer file name must be cut before it
  // can match the one in /proc.
  program_ = binary.substr(binary.rfind('/') + 1).substr(0, 15);
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) return;
  pid_ = fork();
  if (pid_ == 0) {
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
  // The child's ends go here, or the output pipes would not reach end of file while this process
  // held a write end.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  input_ = in[1];
  output_ = out[0];
  errors_ = err[0];
}

RunningProgram::~RunningProgram() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  for (int fd : {input_, output_, errors_}) {
    if (fd >= 0) close(fd);
  }
}

bool RunningProgram::WaitUntilWaiting(int seconds) {
  const int64_t deadline = NowMs() + seconds * 1000LL;
  const std::string statPath = "/proc/" + std::to_string(pid_) + "/stat";
  while (NowMs() < deadline) {
    std::ifstream in(statPath);
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // "pid (name) state ...": the program itself, not the child before exec.
    size_t close = stat.rfind(')');
    if (close == std::string::npos) return false;  // ended
    const std::string name = stat.substr(stat.find('(') + 1, close - stat.find('(') - 1);
    const char state = close + 2 < stat.size() ? stat[close + 2] : '?';
    if (state == 'Z') return false;
    if (name == program_ && state == 'S') return true;
    usleep(1000);
  }
  return false;
}

void RunningProgram::Signal(int signal) { kill(pid_, signal); }

RunResult RunningProgram::Finish(int seconds) {
  RunResult result;
  if (input_ >= 0) {
    // A program still reading its input now meets end of file.
    close(input_);
    input_ = -1;
  }
  const int64_t deadline = NowMs() + seconds * 1000LL;
  bool outOpen = true, errOpen = true;
  while (outOpen || errOpen) {
    // Zeroed afresh each round, so an interrupted or timed-out poll shows no events and the loop
    // looks at the deadline again.
    struct pollfd fds[2] = {{output_, POLLIN, 0}, {errors_, POLLIN, 0}};
    int left = static_cast<int>(deadline - NowMs());
    if (left <= 0) {
      kill(pid_, SIGKILL);
      break;
    }
    if (poll(fds, 2, left) < 0 && errno != EINTR) break;
    char buffer[65536];
    for (int i = 0; i < 2; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) (i == 0 ? outOpen : errOpen) = false;
      else (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
    }
  }
  int status = 0;
  waitpid(pid_, &status, 0);
  // A reaped id may be given to another process, so the destructor must not signal it.
  pid_ = -1;
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}
