// A file system of its own for a test: a small tmpfs, mounted in the test
// process's private mount namespace, which needs root.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/files.h"
#include "support/private_mounts.h"

// 64 KiB, mounted at small() inside the test's directory.
class SmallDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!CanMount()) GTEST_SKIP() << "mounting a tmpfs needs root";
    if (!MountTmpfs(small(), size_t{64} * 1024)) GTEST_SKIP() << "cannot mount a tmpfs here";
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) Unmount(small());
  }
  std::string small() const { return dir_ / "small"; }

  TempDir dir_;
  bool mounted_ = false;
};
