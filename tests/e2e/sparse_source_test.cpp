// Sparse sources on the real file system: holes stay holes where the piece
// lands uncoded beyond the destination's old end, and every ending leaves
// what the copy block by block would have left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "e2e/job_run.h"
#include "support/quiet_terminal.h"

namespace {

constexpr int64_t kMiB = int64_t{1024} * 1024;

// Bytes at the given places of a file of `size` bytes, holes everywhere else.
void WriteSparse(const std::string& path, int64_t size,
                 const std::vector<std::pair<int64_t, std::string>>& data) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, size), 0);
  for (const auto& [at, bytes] : data) {
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), at), static_cast<ssize_t>(bytes.size()));
  }
  ::close(fd);
}

int64_t Allocated(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 ? int64_t{info.st_blocks} * 512 : -1;
}

// Whether the file system here keeps holes at all.
bool KeepsHoles(const TempDir& dir) {
  const std::string probe = dir / "probe";
  WriteSparse(probe, 64 * kMiB, {});
  const bool keeps = Allocated(probe) < kMiB;
  ::unlink(probe.c_str());
  return keeps;
}

struct SparseCase : NamedCase {
  std::vector<std::string> options;  // after the four positional parameters
  QuietInput input;
  int64_t oldSize;  // bytes the destination holds first; 0: none
  bool holesKept;
};

class SparseCopy : public ::testing::TestWithParam<SparseCase> {};

// 64 MiB with 3 MiB of data: the copy takes its data and as much room as
// the old bytes, a little more at most, where the holes stay holes.
TEST_P(SparseCopy, KeepsTheHolesWhereItMay) {
  const SparseCase& c = GetParam();
  TempDir dir;
  if (!KeepsHoles(dir)) GTEST_SKIP() << "this file system keeps no holes";
  const int64_t size = 64 * kMiB;
  WriteSparse(dir / "sparse.bin", size,
              {{0, PatternBytes(kMiB, 1)},
               {20 * kMiB + 12288, PatternBytes(kMiB, 2)},
               {size - kMiB, PatternBytes(kMiB, 3)}});
  if (c.oldSize > 0) WriteFile(dir / "part.bin", PatternBytes(static_cast<size_t>(c.oldSize), 4));
  std::vector<std::string> arguments = {"sparse.bin", "part.bin", "0", "0"};
  arguments.insert(arguments.end(), c.options.begin(), c.options.end());
  RunResult run = RunProgram(ZUPLAN_BINARY, arguments, dir.path(), c.input);
  ExpectCompleted(run, size);
  const std::string source = ReadFile(dir / "sparse.bin");
  const int code = c.options.empty() || c.options[0][0] != '$' ? -1 : 0x5A;
  EXPECT_TRUE(ReadFile(dir / "part.bin") == Coded(source, code));
  const int64_t allocated = Allocated(dir / "part.bin");
  if (c.holesKept) {
    EXPECT_LE(allocated, c.oldSize + 3 * kMiB + 4 * kMiB);
  } else {
    EXPECT_GE(allocated, size);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Roads, SparseCopy,
    ::testing::Values(
        SparseCase{{"NewFile"}, {}, QuietInput::kNull, 0, true},
        SparseCase{{"NewFileKeyPossible"}, {}, QuietInput::kTerminal, 0, true},
        SparseCase{{"CodedWithZero"}, {"0"}, QuietInput::kNull, 0, true},
        SparseCase{{"BeyondTheOldEnd"}, {"/P"}, QuietInput::kNull, 5 * kMiB, true},
        SparseCase{{"BeyondTheOldEndKeyPossible"}, {"/P"}, QuietInput::kTerminal, 5 * kMiB, true},
        SparseCase{{"Coded"}, {"$5A"}, QuietInput::kNull, 0, false},
        SparseCase{{"CodedKeyPossible"}, {"$5A"}, QuietInput::kTerminal, 0, false}),
    CaseName());

// The appended piece follows the old bytes, its holes holes.
TEST(SparseCopy, AppendedPieceFollowsTheOldBytes) {
  TempDir dir;
  WriteSparse(dir / "sparse.bin", 8 * kMiB, {{4 * kMiB, PatternBytes(kMiB, 1)}});
  const std::string old = PatternBytes(static_cast<size_t>(kMiB + 7), 4);
  WriteFile(dir / "part.bin", old);
  ExpectCompleted(Zuplan(dir, {"sparse.bin", "part.bin", "0", "0", "/A"}), 8 * kMiB);
  EXPECT_TRUE(ReadFile(dir / "part.bin") == old + ReadFile(dir / "sparse.bin"));
  if (KeepsHoles(dir)) {
    EXPECT_LE(Allocated(dir / "part.bin"), 2 * kMiB + 4 * kMiB);
  }
}

// A source cut short while the copy passes its holes ends in the short
// read's report, never in holes where the source has no bytes. The source
// is 1 GiB of 64 KiB periods, 4 KiB of data and then a hole, so that the
// copy takes long enough to be stopped under way: stopped, the source is
// cut in a hole a few periods ahead of where the copy stands, and let go on.
TEST(SparseCopy, ASourceCutShortInItsHolesIsAShortRead) {
  TempDir dir;
  if (!KeepsHoles(dir)) GTEST_SKIP() << "this file system keeps no holes";
  constexpr int64_t kPeriod = int64_t{64} * 1024, kBlock = 32768;
  const int64_t size = 1024 * kMiB;
  const std::string data = PatternBytes(4096, 6);
  std::vector<std::pair<int64_t, std::string>> pieces;
  for (int64_t at = 0; at < size; at += kPeriod) pieces.emplace_back(at, data);
  const std::string part = dir / "part.bin";
  QuietTerminal keys;
  for (const std::string& input : {std::string(), keys.Name()}) {
    SCOPED_TRACE(input.empty() ? "large steps" : "blocks");
    WriteSparse(dir / "sparse.bin", size, pieces);
    ::unlink(part.c_str());
    BackgroundProgram program =
        StartProgram(ZUPLAN_BINARY, {"sparse.bin", "part.bin", "0", "0"}, dir.path(), input);
    while (SizeOf(part) <= 0 && !program.Ended()) usleep(1000);
    ::kill(program.pid, SIGSTOP);
    ASSERT_FALSE(program.Ended()) << "the copy was done before it could be stopped";
    // In the hole's second block, eight periods ahead.
    const int64_t cutTo = (SizeOf(part) / kPeriod + 8) * kPeriod + kPeriod / 2 + 4096;
    ASSERT_EQ(::truncate((dir / "sparse.bin").c_str(), cutTo), 0);
    ::kill(program.pid, SIGCONT);
    RunResult run = WaitForProgram(program);
    EXPECT_EQ(run.exitCode, 100) << Shown(run);
    EXPECT_EQ(run.err,
              "zuplan: sparse.bin: fewer bytes read than the piece needs (run-time error 100)\n");
    // Every block up to the one the source ends in, the source's bytes:
    // no hole passed past its end.
    const int64_t left = SizeOf(part);
    EXPECT_EQ(left, cutTo / kBlock * kBlock);
    EXPECT_TRUE(ReadFile(part) ==
                ReadFile(dir / "sparse.bin").substr(0, static_cast<size_t>(left)));
  }
}

// `count` bytes at `at` of the file.
std::string BytesAt(const std::string& path, int64_t at, int64_t count) {
  std::string bytes(static_cast<size_t>(count), '\0');
  int fd = ::open(path.c_str(), O_RDONLY);
  const ssize_t got = fd < 0 ? -1 : ::pread(fd, bytes.data(), bytes.size(), at);
  if (fd >= 0) ::close(fd);
  bytes.resize(got < 0 ? 0 : static_cast<size_t>(got));
  return bytes;
}

// A kill at any moment leaves a destination the blocks would have left: a
// whole number of blocks, each the source's. Read where either file has
// data: reading the holes of a large file takes long.
TEST(SparseCopy, AKillLeavesWholeBlocksOfThePiece) {
  TempDir dir;
  if (!KeepsHoles(dir)) GTEST_SKIP() << "this file system keeps no holes";
  const int64_t size = 1024 * kMiB;
  std::vector<std::pair<int64_t, std::string>> data;
  for (int64_t at = 0; at < size; at += 32 * kMiB) {
    data.emplace_back(at + 4096, PatternBytes(static_cast<size_t>(kMiB / 4), 5));
  }
  WriteSparse(dir / "sparse.bin", size, data);
  const std::string part = dir / "part.bin";
  QuietTerminal keys;
  for (int delay : {5, 20, 60}) {
    SCOPED_TRACE("killed after " + std::to_string(delay) + " ms");
    ::unlink(part.c_str());
    BackgroundProgram program =
        StartProgram(ZUPLAN_BINARY, {"sparse.bin", "part.bin", "0", "0"}, dir.path(), keys.Name());
    // Counted from the destination's creation: on a busy machine the program
    // may not have come that far within the delay.
    for (int waited = 0; !FileExists(part) && waited < 10000; ++waited) usleep(1000);
    usleep(static_cast<useconds_t>(delay) * 1000);
    ::kill(program.pid, SIGKILL);
    WaitForProgram(program);
    const int64_t left = SizeOf(part);
    ASSERT_GE(left, 0);
    EXPECT_EQ(left % 32768, 0) << left;
    // The source's data within the destination, and the destination's data
    // all the source's.
    for (const auto& [at, bytes] : data) {
      if (at >= left) break;
      const auto count = std::min<int64_t>(static_cast<int64_t>(bytes.size()), left - at);
      EXPECT_TRUE(BytesAt(part, at, count) == bytes.substr(0, static_cast<size_t>(count))) << at;
    }
    int fd = ::open(part.c_str(), O_RDONLY);
    for (off_t at = ::lseek(fd, 0, SEEK_DATA); at >= 0; at = ::lseek(fd, at, SEEK_DATA)) {
      const off_t end = ::lseek(fd, at, SEEK_HOLE);
      EXPECT_TRUE(BytesAt(part, at, end - at) == BytesAt(dir / "sparse.bin", at, end - at)) << at;
      at = end;
    }
    ::close(fd);
    EXPECT_LE(Allocated(part), 16 * kMiB);
  }
}

}  // namespace
