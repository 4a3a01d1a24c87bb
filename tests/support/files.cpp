// The test folders and the program's copies on POSIX; the bytes in files
// are file_bytes.cpp's, shared with the tests of every system.
#include "support/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "support/leftovers.h"

TempDir::TempDir() {
  // Started before the folder exists, so that no moment is left in which a dying test process
  // could leave it behind.
  WatchForLeftovers();
  std::string pattern = TemporaryFolderStem() + "XXXXXX";
  // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

bool FileExists(const std::string& path) {
  struct stat info;
  // lstat does not follow links, so a dangling link counts as existing, while SizeOf follows it
  // and gives -1.
  return lstat(path.c_str(), &info) == 0;
}

int64_t SizeOf(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? int64_t{info.st_size} : -1;
}

mode_t Mode(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

std::string CopyProgram(const std::string& binary, const std::string& directory) {
  std::string program = directory + "/zuplan";
  // copy_file throws when the target exists, so a directory takes one copy.
  std::filesystem::copy_file(binary, program);
  chmod(program.c_str(), 0755);
  return program;
}

std::string AccessList(const std::vector<std::array<uint32_t, 3>>& entries) {
  // The length is given because the text would otherwise end at its first zero byte.
  std::string value("\2\0\0\0", 4);
  for (const auto& e : entries) {
    const uint16_t tag = static_cast<uint16_t>(e[0]), perm = static_cast<uint16_t>(e[1]);
    value.append(reinterpret_cast<const char*>(&tag), 2);
    value.append(reinterpret_cast<const char*>(&perm), 2);
    value.append(reinterpret_cast<const char*>(&e[2]), 4);
  }
  return value;
}

std::string LongAccessList(size_t bytes, uint32_t lastUser, uint32_t lastPermissions) {
  constexpr uint32_t kAnyone = 0xFFFFFFFF;
  std::vector<std::array<uint32_t, 3>> entries{{1, 7, kAnyone}};
  // The header, and the four entries that follow the run.
  for (uint32_t user = 2000; 4 + 8 * (entries.size() + 4) <= bytes; ++user) {
    // Each entry takes 8 bytes after a 4-byte header, and the loop stops once the finished list
    // must exceed the limit. For 100 bytes it adds users 2000 to 2007; with the owner and the last
    // four that makes 13 entries, 108 bytes.
    entries.push_back({2, 5, user});
  }
  entries.push_back({2, lastPermissions, lastUser});
  entries.push_back({4, 5, kAnyone});
  entries.push_back({0x10, 7, kAnyone});
  entries.push_back({0x20, 5, kAnyone});
  return AccessList(entries);
}
