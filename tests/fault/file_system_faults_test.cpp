// Full and read-only file systems: what the user has afterwards.
#include <gtest/gtest.h>

#include <string>

#include "e2e/job_run.h"
#include "support/private_mounts.h"

namespace {

// Each test gets its own TempDir and mounts a small tmpfs below it; the test is skipped when
// mounting is not possible.
class FileSystemFault : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!CanMount()) GTEST_SKIP() << "mounting a tmpfs needs root";
  }
  // Runs after a skip too, with an empty list, and before dir is destroyed, so the mounts are
  // detached first.
  void TearDown() override {
    for (const auto& mount : mounts_) Unmount(mount);
  }
  std::string Mount(const std::string& name, size_t bytes) {
    std::string path = dir / name;
    EXPECT_TRUE(MountTmpfs(path, bytes)) << path;
    mounts_.push_back(path);
    return path;
  }

  TempDir dir;

 private:
  std::vector<std::string> mounts_;
};

TEST_F(FileSystemFault, DestinationOnAFullTmpfsIsAWriteErrorAndNoReport) {
  std::string small = Mount("small", size_t{64} * 1024);
  // 1 MiB of data against a 64 KiB file system: the write has to fail part of the way.
  std::string source = PatternBytes(1 << 20);
  WriteFile(dir / "big.dat", source);
  RunResult run = RunProgram(ZUPLAN_BINARY, {"big.dat", "small/part.dat", "0", "0"}, dir.path());
  EXPECT_EQ(run.exitCode, 101) << run.out << run.err;
  EXPECT_EQ(run.err, "zuplan: small/part.dat: No space left on device (run-time error 101)\n");
  EXPECT_EQ(run.out.find(kCompletion), std::string::npos) << run.out;
  EXPECT_EQ(ReadFile(dir / "big.dat"), source);
  // What did fit is the start of the piece, nothing else.
  std::string written = ReadFile(small + "/part.dat");
  // Strictly shorter, or the prefix check below would also accept a full copy.
  EXPECT_LT(written.size(), source.size());
  EXPECT_EQ(written, source.substr(0, written.size()));
}

TEST_F(FileSystemFault, ReplacingJobOnAFullTmpfsLeavesTheSourceWhole) {
  // The source and the temporary file share a file system with no room
  // for both.
  std::string small = Mount("small", 1 << 20);
  // The source takes 600 KiB of the 1 MiB, which leaves at most 424 KiB for a piece of 613400
  // bytes.
  std::string source = PatternBytes(size_t{600} * 1024);
  WriteFile(small + "/big.dat", source);
  RunResult run = RunProgram(ZUPLAN_BINARY, {"big.dat", "big.dat", "1000", "0"}, small, "S");
  EXPECT_EQ(run.exitCode, 101) << run.out << run.err;
  EXPECT_EQ(run.out.find(kCompletion), std::string::npos) << run.out;
  EXPECT_EQ(ReadFile(small + "/big.dat"), source);
  std::string written = ReadFile(small + "/" + kTemporary);
  // A whole piece would hold 614400 - 1000 = 613400 bytes; the temporary file keeps just the part
  // that fitted.
  EXPECT_LT(written.size(), source.size() - 1000);
  EXPECT_EQ(written, source.substr(1000, written.size()));
}

TEST_F(FileSystemFault, DestinationOnAReadOnlyMountIsError4) {
  std::string readOnly = Mount("ro", 1 << 20);
  WriteFile(readOnly + "/old.dat", "old contents");
  // The old file has to be in place before this, as nothing can be written afterwards. Fatal on
  // failure: a mount still writable would make the refusals below meaningless.
  ASSERT_TRUE(RemountReadOnly(readOnly));
  WriteFile(dir / "big.dat", PatternBytes(5000));
  // One name would have to be created, the other opened over existing contents; both must fail
  // alike, even with /P given.
  for (const char* destination : {"ro/new.dat", "ro/old.dat"}) {
    RunResult run = RunProgram(ZUPLAN_BINARY, {"big.dat", destination, "0", "0", "/P"}, dir.path());
    EXPECT_EQ(run.exitCode, 4) << destination << run.out << run.err;
    EXPECT_EQ(run.out.find(kCompletion), std::string::npos) << run.out;
  }
  EXPECT_FALSE(FileExists(readOnly + "/new.dat"));
  EXPECT_EQ(ReadFile(readOnly + "/old.dat"), "old contents");
  EXPECT_EQ(ReadFile(dir / "big.dat"), PatternBytes(5000));
}

TEST_F(FileSystemFault, SourceOnAReadOnlyMountIsReadAllTheSame) {
  std::string readOnly = Mount("ro", 1 << 20);
  std::string source = PatternBytes(100000);
  WriteFile(readOnly + "/big.dat", source);
  ASSERT_TRUE(RemountReadOnly(readOnly));
  RunResult run =
      RunProgram(ZUPLAN_BINARY, {"ro/big.dat", "part.dat", "100", "-100", "$5A"}, dir.path());
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  // From offset 100 up to 100 bytes before the end: 100000 - 100 - 100 = 99800 bytes.
  EXPECT_NE(run.out.find("Se han copiado 99800 bytes."), std::string::npos) << run.out;
  EXPECT_EQ(ReadFile(dir / "part.dat"), Coded(source.substr(100, 99800), 0x5A));
  EXPECT_EQ(ReadFile(readOnly + "/big.dat"), source);
}

TEST_F(FileSystemFault, SourceReplacedInPlaceOnAReadOnlyMountIsError4AndUnchanged) {
  std::string readOnly = Mount("ro", 1 << 20);
  std::string source = PatternBytes(10000);
  WriteFile(readOnly + "/big.dat", source);
  ASSERT_TRUE(RemountReadOnly(readOnly));
  // Run from inside the mount, so the temporary file would have to be made on it too.
  RunResult run =
      RunProgram(ZUPLAN_BINARY, {"big.dat", "big.dat", "10", "0", "/S", "/P"}, readOnly);
  EXPECT_EQ(run.exitCode, 4) << run.out << run.err;
  // The message names the source, not the temporary file.
  EXPECT_EQ(run.err, "zuplan: big.dat: Read-only file system\n");
  EXPECT_EQ(ReadFile(readOnly + "/big.dat"), source);
}

TEST_F(FileSystemFault, ReplacingASourceOnAnotherFileSystemIsError7WithThePieceKept) {
  // The temporary file lies in the current directory; the source elsewhere
  // cannot be replaced by a rename.
  std::string other = Mount("other", 1 << 20);
  std::string source = PatternBytes(50000);
  WriteFile(other + "/big.dat", source);
  RunResult run =
      RunProgram(ZUPLAN_BINARY, {"other/big.dat", "other/big.dat", "10", "0"}, dir.path(), "S");
  EXPECT_EQ(run.exitCode, 7) << run.out << run.err;
  EXPECT_EQ(run.err,
            "zuplan: 'ZUPLAN.$$$': cannot be renamed to other/big.dat: "
            "Invalid cross-device link\n");
  EXPECT_EQ(run.out.find(kCompletion), std::string::npos) << run.out;
  EXPECT_EQ(ReadFile(other + "/big.dat"), source);
  // The piece is complete, 49990 bytes from offset 10 on; only the last step failed, so the user
  // still has it under the temporary name.
  EXPECT_EQ(ReadFile(dir / kTemporary), source.substr(10));
}

}  // namespace
