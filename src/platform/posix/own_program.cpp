#include "platform/own_program.h"

#include <limits.h>
#include <unistd.h>

#include <cerrno>

int ExecutablePath(std::string* path) {
  // The kernel's link names the file that was executed, whatever the
  // program's first argument says.
  std::string buffer(PATH_MAX, '\0');
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return errno;
    if (static_cast<size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<size_t>(n));
      *path = buffer;
      return 0;
    }
    buffer.resize(buffer.size() * 2);  // the path may have been cut
  }
}

long ProcessId() { return static_cast<long>(::getpid()); }

std::string_view PathSeparators() { return "/"; }

std::string_view SystemCredit() { return " - POSIX"; }
