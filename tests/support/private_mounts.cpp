#include "support/private_mounts.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "support/child_process.h"
#include "support/leftovers.h"

bool CanMount() {
  static const bool canMount = [] {
    if (geteuid() != 0) return false;
    // Started while this process still shares the host's mounts.
    WatchForLeftovers();
    if (unshare(CLONE_NEWNS) != 0) return false;
    // Mounts made here must not reach the rest of the system.
    return mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  }();
  return canMount;
}

bool MountTmpfs(const std::string& directory, size_t bytes) {
  std::error_code ignored;
  std::filesystem::create_directories(directory, ignored);
  // Sticky, as /tmp is: anyone may add files, nobody may move another's.
  std::string options = "size=" + std::to_string(bytes) + ",mode=01777";
  return mount("tmpfs", directory.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

bool RemountReadOnly(const std::string& directory) {
  return mount(nullptr, directory.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

bool MountXfsImage(const std::string& image, size_t bytes, const std::string& directory,
                   std::string* why) {
  if (access("/usr/sbin/mkfs.xfs", X_OK) != 0) {
    *why = "no mkfs.xfs (Debian package xfsprogs)";
    return false;
  }
  const int fd = open(image.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const bool sized = fd >= 0 && ftruncate(fd, static_cast<off_t>(bytes)) == 0;
  if (fd >= 0) close(fd);
  if (!sized) {
    *why = "no image file";
    return false;
  }
  RunResult made = RunProgram("/usr/sbin/mkfs.xfs", {"-q", "-f", "-m", "reflink=1", image}, "/");
  if (made.exitCode != 0) {
    *why = "mkfs.xfs failed: " + made.err;
    return false;
  }
  std::error_code ignored;
  std::filesystem::create_directories(directory, ignored);
  // mount(8) sets the loop device to go when the mount goes, however this
  // process ends: the mount belongs to its own namespace.
  RunResult mounted =
      RunProgram("/usr/bin/mount", {"-t", "xfs", "-o", "loop", image, directory}, "/");
  if (mounted.exitCode != 0) {
    *why = "no loop device to mount it: " + mounted.err;
    return false;
  }
  return true;
}

void Unmount(const std::string& directory) { umount2(directory.c_str(), MNT_DETACH); }
