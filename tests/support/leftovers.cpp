#include "support/leftovers.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// Reads until the test process is gone (its end of the pipe closes with
// it), then cleans up after it. $1 is the folders' stem.
constexpr char kWatcherScript[] =
    "while read -r _; do :; done\n"
    "for folder in \"$1\"*; do\n"
    "  [ -d \"$folder\" ] || continue\n"
    "  [ -S \"$folder/tmux.sock\" ] && tmux -S \"$folder/tmux.sock\" kill-server\n"
    "  chmod -R u+rwx \"$folder\"\n"
    "  rm -rf \"$folder\"\n"
    "done\n";

bool StartWatcher() {
  const std::string stem = TemporaryFolderStem();
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  pid_t child = fork();
  if (child == 0) {
    // The watcher is a grandchild in a session of its own: ctest's kill of
    // the test's process tree and a Ctrl-C in the terminal both spare it.
    if (fork() != 0) _exit(0);
    setsid();
    int null = open("/dev/null", O_RDWR);
    dup2(ends[0], STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    // No other descriptor of the test process, above all not the write end.
    close_range(3, ~0U, 0);
    if (chdir("/") != 0) _exit(126);
    execl("/bin/sh", "sh", "-c", kWatcherScript, "zuplan-test-watcher", stem.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ends[0]);
  if (child < 0) {
    close(ends[1]);
    return false;
  }
  waitpid(child, nullptr, 0);
  // The write end stays open, unused, until this process ends.
  return true;
}

}  // namespace

std::string TemporaryFolderStem() {
  const char* base = std::getenv("TMPDIR");
  return std::string(base && *base ? base : "/tmp") + "/zuplan-test-" + std::to_string(getpid()) +
         "-";
}

void WatchForLeftovers() {
  static const bool started = StartWatcher();
  (void)started;
}
