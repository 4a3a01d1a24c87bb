// A file system of its own for a test: a small tmpfs, which needs root.
#pragma once

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/files.h"

// 64 KiB, mounted at small() inside the test's directory.
class SmallDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
    ASSERT_EQ(mkdir(small().c_str(), 0755), 0);
    if (mount("tmpfs", small().c_str(), "tmpfs", 0, "size=64k") != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs here";
    }
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) umount2(small().c_str(), MNT_DETACH);
  }
  std::string small() const { return dir_ / "small"; }

  TempDir dir_;
  bool mounted_ = false;
};
