// Real files for tests, and the bytes put in them.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A new directory under the system's temporary directory, removed with all
// it holds when the object goes, or when the test process dies before that.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& data);
bool FileExists(const std::string& path);
// The file's size in bytes, -1 when there is none by that name.
int64_t SizeOf(const std::string& path);
// The permission bits, set-id and sticky bits included, of the name itself
// (a link is not followed); 0 when there is nothing by that name.
mode_t Mode(const std::string& path);
// The names in a directory, sorted.
std::vector<std::string> Entries(const std::string& directory);
// A copy of the program in `directory`, so that its language file is the
// directory's own; its path.
std::string CopyProgram(const std::string& binary, const std::string& directory);

// Bytes 0, 1, 2 ... with a period that no power of two divides.
std::string PatternBytes(size_t size, unsigned seed = 0);
// Bytes no editor wrote: every value, in no order, the same for one seed.
std::string NoiseBytes(size_t size, unsigned seed);
// The bytes XOR-coded as the program codes them: with an XOR byte of 0 to
// 255; -1, no coding, leaves them as they are.
std::string Coded(std::string bytes, int xorByte);

// A POSIX access list as the system keeps it in system.posix_acl_access:
// version 2, then entries of tag, permissions and id.
std::string AccessList(const std::vector<std::array<uint32_t, 3>>& entries);
// An access list longer than `bytes`: the owner rwx, named users from 2000
// up with r-x, then `lastUser` with `lastPermissions`, the owning group
// r-x, the mask rwx and others r-x.
std::string LongAccessList(size_t bytes, uint32_t lastUser, uint32_t lastPermissions);
