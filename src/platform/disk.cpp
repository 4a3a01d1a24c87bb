#include "platform/disk.h"

#include <cerrno>

namespace {
Disk* activeDisk = nullptr;
}

void UseDisk(Disk* disk) { activeDisk = disk; }
Disk& TheDisk() { return *activeDisk; }

bool CopyRefused(int error) {
  switch (error) {
    case EXDEV:       // another file system
    case EINVAL:      // ranges of one file that overlap, or no regular file
    case ENOSYS:      // a kernel without the call
    case EOPNOTSUPP:  // a file system without it
    case EBADF:       // a descriptor the call does not take (one opened to append)
    case EPERM:       // a sandbox that filters the call
      return true;
    default:
      return false;
  }
}
