#include "support/append_only_file.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

AppendOnlyFile::AppendOnlyFile(const std::string& path) : path_(path) { set_ = SetFlag(true); }

AppendOnlyFile::~AppendOnlyFile() {
  if (set_) SetFlag(false);
}

bool AppendOnlyFile::SetFlag(bool on) {
  int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? (flags | FS_APPEND_FL) : (flags & ~FS_APPEND_FL);
  done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return done;
}
