// A test folder goes with all it holds, on every system: the C++ library
// alone.
#include <filesystem>

#include "support/files.h"

TempDir::~TempDir() {
  std::error_code ignored;
  // Read-only files and directories must not keep the directory alive.
  for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}
