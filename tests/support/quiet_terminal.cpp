/*
 * Opens a pseudo-terminal pair and drains its master side on a thread until the object goes; if
 * opening fails, no thread starts.
 */
#include "support/quiet_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <climits>

QuietTerminal::QuietTerminal() {
  char name[PATH_MAX];
  if (openpty(&master_, &side_, name, nullptr, nullptr) != 0) {
    master_ = side_ = -1;
    return;
  }
  name_ = name;
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(side_, F_SETFD, FD_CLOEXEC);
  reader_ = std::thread([this] {
    char bytes[4096];
    while (!closing_) {
      struct pollfd drawn = {master_, POLLIN, 0};
      // The 50 ms limit lets the loop notice closing_ even when nothing is drawn.
      if (poll(&drawn, 1, 50) > 0 && read(master_, bytes, sizeof bytes) <= 0) {
        // Nobody holds the terminal's side open now: wait for the end.
        usleep(10000);
      }
    }
  });
}

QuietTerminal::~QuietTerminal() {
  closing_ = true;
  // Joined before the descriptors close, since the thread still uses master_.
  if (reader_.joinable()) reader_.join();
  if (side_ >= 0) close(side_);
  if (master_ >= 0) close(master_);
}
