// On a file system that clones blocks (XFS, on a loop device of the test's
// own), a piece from page boundaries shares the source's blocks, with the
// piece's bytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "e2e/job_run.h"
#include "support/append_only_file.h"
#include "support/private_mounts.h"

namespace {

constexpr size_t kMiB = size_t{1024} * 1024;

// The flags of each of the file's extents, as the file system maps them.
std::vector<uint32_t> ExtentFlags(const std::string& path) {
  std::vector<uint32_t> flags;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return flags;
  constexpr uint32_t kMost = 64;
  std::vector<uint8_t> room(sizeof(fiemap) + kMost * sizeof(fiemap_extent));
  auto* map = reinterpret_cast<fiemap*>(room.data());
  map->fm_length = FIEMAP_MAX_OFFSET;
  map->fm_flags = FIEMAP_FLAG_SYNC;
  map->fm_extent_count = kMost;
  if (ioctl(fd, FS_IOC_FIEMAP, map) == 0) {
    for (uint32_t i = 0; i < map->fm_mapped_extents; ++i)
      flags.push_back(map->fm_extents[i].fe_flags);
  }
  close(fd);
  return flags;
}

class ClonedExtents : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!CanMount()) GTEST_SKIP() << "mounting needs root in a mount namespace of its own";
    std::string why;
    mounted_ = MountXfsImage(dir / "xfs.img", 512 * kMiB, dir / "xfs", &why);
    if (!mounted_) GTEST_SKIP() << "no XFS here: " << why;
  }
  void TearDown() override {
    if (mounted_) Unmount(dir / "xfs");
  }

  TempDir dir;

 private:
  bool mounted_ = false;
};

TEST_F(ClonedExtents, APieceFromPageBoundariesSharesTheSourcesBlocks) {
  const std::string source = PatternBytes(12 * kMiB, 6);
  WriteFile(dir / "xfs/a.dat", source);
  for (QuietInput input : {QuietInput::kNull, QuietInput::kTerminal}) {
    SCOPED_TRACE(input == QuietInput::kNull ? "large steps" : "blocks");
    unlink((dir / "xfs/b.dat").c_str());
    RunResult run =
        RunProgram(ZUPLAN_BINARY, {"a.dat", "b.dat", "1048576", "8388608"}, dir / "xfs", input);
    ExpectCompleted(run, 8 * kMiB);
    EXPECT_TRUE(ReadFile(dir / "xfs/b.dat") == source.substr(kMiB, 8 * kMiB));
    const std::vector<uint32_t> flags = ExtentFlags(dir / "xfs/b.dat");
    ASSERT_FALSE(flags.empty());
    for (uint32_t flag : flags) EXPECT_NE(flag & FIEMAP_EXTENT_SHARED, 0u) << std::hex << flag;
  }
}

// From inside a page nothing can be shared: the bytes are copied, and right.
TEST_F(ClonedExtents, APieceFromInsideAPageIsCopied) {
  const std::string source = PatternBytes(12 * kMiB, 7);
  WriteFile(dir / "xfs/a.dat", source);
  RunResult run = RunProgram(ZUPLAN_BINARY, {"a.dat", "b.dat", "1000", "8388608"}, dir / "xfs",
                             QuietInput::kNull);
  ExpectCompleted(run, 8 * kMiB);
  EXPECT_TRUE(ReadFile(dir / "xfs/b.dat") == source.substr(1000, 8 * kMiB));
}

// A file that takes appends only is opened to append: XFS takes no clone
// onto it (EBADF), and the piece goes through the buffer all the same, from
// page boundaries of both files, on either road.
TEST_F(ClonedExtents, AnAppendOnlyDestinationTakesThePieceThroughTheBuffer) {
  const std::string source = PatternBytes(4 * kMiB, 8);
  const std::string old = PatternBytes(4096, 5);
  WriteFile(dir / "xfs/a.dat", source);
  for (QuietInput input : {QuietInput::kNull, QuietInput::kTerminal}) {
    SCOPED_TRACE(input == QuietInput::kNull ? "large steps" : "blocks");
    WriteFile(dir / "xfs/ao", old);
    {
      AppendOnlyFile flag(dir / "xfs/ao");
      ASSERT_TRUE(flag.Set());
      RunResult run =
          RunProgram(ZUPLAN_BINARY, {"a.dat", "ao", "4096", "1048576", "/A"}, dir / "xfs", input);
      EXPECT_EQ(run.exitCode, 0) << Shown(run);
      EXPECT_EQ(ScreenRow(run.out, 5), CompletionRow(kMiB)) << Shown(run);
    }
    EXPECT_TRUE(ReadFile(dir / "xfs/ao") == old + source.substr(4096, kMiB));
    unlink((dir / "xfs/ao").c_str());
  }
}

}  // namespace
