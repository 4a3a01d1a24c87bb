#include "platform/posix/keyboard_terminal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <initializer_list>

namespace {

bool OnDevice(int fd, dev_t device) {
  struct stat file {};
  return ::fstat(fd, &file) == 0 && S_ISCHR(file.st_mode) && file.st_rdev == device;
}

}  // namespace

int OpenKeyboardTerminal(dev_t* device) {
  struct stat input {};
  if (!::isatty(STDIN_FILENO) || ::fstat(STDIN_FILENO, &input) != 0) return -1;
  *device = input.st_rdev;
  for (const char* name : {"/dev/tty", static_cast<const char*>(::ttyname(STDIN_FILENO))}) {
    if (name == nullptr) continue;
    int fd = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    if (OnDevice(fd, input.st_rdev)) return fd;
    ::close(fd);
  }
  if ((::fcntl(STDIN_FILENO, F_GETFL) & O_ACCMODE) == O_RDWR) return STDIN_FILENO;
  return -1;
}
