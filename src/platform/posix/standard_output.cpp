#include "platform/posix/standard_output.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {
bool holdsData = false;
}

void NoteFileOpenedForWriting(int fd) {
  struct stat file, output;
  if (holdsData || ::fstat(fd, &file) != 0 || ::fstat(STDOUT_FILENO, &output) != 0) return;
  // A pipe is one inode of its own, so this tells the same pipe too.
  holdsData = file.st_dev == output.st_dev && file.st_ino == output.st_ino;
}

bool StandardOutputHoldsData() { return holdsData; }
