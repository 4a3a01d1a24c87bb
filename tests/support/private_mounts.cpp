#include "support/private_mounts.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>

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

void Unmount(const std::string& directory) { umount2(directory.c_str(), MNT_DETACH); }
