// The append-only flag (chattr +a) set on a file, and taken off again
// whatever the test does, so that the file can be removed. Setting it needs
// root and a file system that has the flag (ext4, XFS, btrfs).
#pragma once

#include <string>

class AppendOnlyFile {
 public:
  explicit AppendOnlyFile(const std::string& path);
  ~AppendOnlyFile();
  AppendOnlyFile(const AppendOnlyFile&) = delete;
  AppendOnlyFile& operator=(const AppendOnlyFile&) = delete;
  bool Set() const { return set_; }

 private:
  bool SetFlag(bool on);

  std::string path_;
  bool set_ = false;
};
