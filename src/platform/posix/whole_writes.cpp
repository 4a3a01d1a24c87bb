/*
 * Repeats write until every byte is out, since one call may take only part.
 */
#include "platform/posix/whole_writes.h"

#include <unistd.h>

#include <cerrno>
#include <string>

bool WriteFully(int fd, std::string_view bytes, int* error) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A return of zero sets no errno, so EIO stands in and the loop cannot spin.
    if (n <= 0) {
      *error = n < 0 ? errno : EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

void WriteStandardErrorLine(std::string_view text) {
  std::string line(text);
  line += '\n';
  int error;
  (void)WriteFully(STDERR_FILENO, line, &error);
}
