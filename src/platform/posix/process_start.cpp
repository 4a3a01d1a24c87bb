#include "platform/process_start.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/program_end.h"

void StartProcess() {
  // A closed standard descriptor would be the number of the next file opened,
  // and the screen or the error report would be written into that file.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free number is taken, and the lower ones are open by now.
    if (::open("/dev/null", O_RDWR) < 0) FailAtRunTime(errno, FailedOperation::kOpen, "/dev/null");
  }
  // A file-size limit must arrive as an error, not a signal; a closed pipe too.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}
