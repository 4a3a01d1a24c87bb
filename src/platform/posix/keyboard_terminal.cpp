#include "platform/posix/keyboard_terminal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

int OpenDescription(const char* name) { return ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC); }

// Only a session's controlling terminal tells which session it belongs to.
bool InputIsControllingTerminal() {
  const pid_t session = ::tcgetsid(STDIN_FILENO);
  return session >= 0 && session == ::getsid(0);
}

bool OnDevice(int fd, dev_t device) {
  struct stat file {};
  return ::fstat(fd, &file) == 0 && S_ISCHR(file.st_mode) && file.st_rdev == device;
}

// The terminal by standard input's name, unless the name now stands for
// another device.
int OpenByName(dev_t device) {
  const char* name = ::ttyname(STDIN_FILENO);
  if (name == nullptr) return -1;
  const int fd = OpenDescription(name);
  if (fd < 0 || OnDevice(fd, device)) return fd;
  ::close(fd);
  return -1;
}

}  // namespace

int OpenKeyboardTerminal(dev_t* device) {
  struct stat input {};
  if (!::isatty(STDIN_FILENO) || ::fstat(STDIN_FILENO, &input) != 0) return -1;
  *device = input.st_rdev;
  if (InputIsControllingTerminal()) {
    if (int fd = OpenDescription("/dev/tty"); fd >= 0) return fd;
  }
  if (int fd = OpenByName(input.st_rdev); fd >= 0) return fd;
  if ((::fcntl(STDIN_FILENO, F_GETFL) & O_ACCMODE) == O_RDWR) return STDIN_FILENO;
  return -1;
}
