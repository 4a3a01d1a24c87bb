#include "job/copy_piece.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "job/block_moves.h"
#include "job/copy_plan.h"
#include "job/written_file.h"
#include "platform/break_flag.h"
#include "platform/progress_request.h"
#include "support/copy_fault_case.h"
#include "support/files.h"
#include "support/named_case.h"
#include "support/program_trap.h"

namespace {

constexpr size_t kBlock = BlockSize;
constexpr size_t kStep = kBufferedStepBlocks * BlockSize;
// Where most pieces start: on a page boundary, where a file system that
// clones takes the system's copy.
constexpr size_t kStart = 4096;
using Transfer = MemoryDisk::Transfer;

class CopyPieceTest : public ProgramTest {
 protected:
  // A source of `size` pattern bytes and a new empty destination, both open.
  void Prepare(size_t size) {
    source = PatternBytes(size, 7);
    disk.AddFile("src", source);
    ASSERT_EQ(disk.Open("src", OpenMode::kReadOnly, Links::kFollow, &from), 0);
    ASSERT_EQ(disk.Create("dst", Links::kFollow, &to), 0);
  }
  Ending Copy(size_t start, size_t count, int xorByte = -1) {
    return RunToEnd([&] {
      CopyPiece({.source = from,
                 .destination = to,
                 .start = static_cast<int64_t>(start),
                 .count = static_cast<int64_t>(count),
                 .xorByte = CodingOf(xorByte),
                 .sourceName = "src",
                 .destinationName = "dst"});
    });
  }
  const std::string& Destination() const { return disk.Get("dst").data; }
  // The system copies between the files, and the plan takes its copy: the
  // destination's file system clones blocks, from page boundaries.
  void SystemCopies(bool copies) {
    disk.CopyInSystem(copies);
    disk.ShareBlocks(copies);
  }
  // The counts the system's copies asked for, in blocks.
  std::vector<size_t> RunsInBlocks() const {
    std::vector<size_t> runs;
    for (const Transfer& t : disk.Transfers()) {
      if (t.op == DiskOp::kCopy) runs.push_back((t.asked + kBlock - 1) / kBlock);
    }
    return runs;
  }

  std::string source;
  FileHandle from = -1;
  FileHandle to = -1;
};

// The in-system copy of the memory disk, as the kernel does it.
TEST_F(CopyPieceTest, CopyRangeRefusesUntilToldToCopy) {
  Prepare(100);
  // A value no call here would give, so that the check for 0 shows that even a refused copy sets
  // the count.
  size_t done = 99;
  EXPECT_EQ(disk.CopyRange(from, to, 50, &done), EXDEV);
  EXPECT_TRUE(CopyRefused(EXDEV));
  EXPECT_EQ(done, 0u);
  EXPECT_TRUE(Destination().empty());

  disk.CopyInSystem(true);
  // From position 10 the 100-byte source has 90 bytes left: the copies give 50, then 40, then 0 at
  // the end, which is success and not an error.
  ASSERT_EQ(disk.Seek(from, 10), 0);
  ASSERT_EQ(disk.CopyRange(from, to, 50, &done), 0);
  EXPECT_EQ(done, 50u);
  // Both positions moved on: the next copy continues each file.
  ASSERT_EQ(disk.CopyRange(from, to, 50, &done), 0);
  EXPECT_EQ(done, 40u) << "fewer at the source's end";
  EXPECT_TRUE(Destination() == source.substr(10));
  ASSERT_EQ(disk.CopyRange(from, to, 50, &done), 0);
  EXPECT_EQ(done, 0u);
}

TEST_F(CopyPieceTest, CopyRangeRefusesOverlappingRangesOfOneFileAndReadOnlyTargets) {
  Prepare(100);
  disk.CopyInSystem(true);
  FileHandle same;
  ASSERT_EQ(disk.Open("src", OpenMode::kReadWrite, Links::kFollow, &same), 0);
  // The source starts at 30 and the target at 0. Forty bytes would read 30 to 69 and write 0 to
  // 39, which share 30 to 39; thirty bytes read 30 to 59 and write 0 to 29, which only touch. The
  // refused call must leave both positions alone, as the second relies on them.
  ASSERT_EQ(disk.Seek(from, 30), 0);
  size_t done;
  EXPECT_EQ(disk.CopyRange(from, same, 40, &done), EINVAL);
  EXPECT_TRUE(CopyRefused(EINVAL));
  ASSERT_EQ(disk.CopyRange(from, same, 30, &done), 0) << "ranges side by side";
  EXPECT_EQ(disk.Get("src").data, source.substr(30, 30) + source.substr(30));

  FileHandle readOnly;
  ASSERT_EQ(disk.Open("src", OpenMode::kReadOnly, Links::kFollow, &readOnly), 0);
  EXPECT_EQ(disk.CopyRange(from, readOnly, 10, &done), EBADF);
  // A full medium or an I/O error is a real failure and no refusal, so it must not lead to another
  // try through the buffer.
  EXPECT_FALSE(CopyRefused(ENOSPC));
  EXPECT_FALSE(CopyRefused(EIO));
}

struct PieceCase {
  bool inSystem;
  size_t count;
  int xorByte;
  int polls;   // one before each step
  int copies;  // runs of the system's copy
};

void PrintTo(const PieceCase& c, std::ostream* out) {
  *out << (c.inSystem ? "system" : "buffer") << " count " << c.count << " XOR " << c.xorByte;
}

class CopyPieceCases : public CopyPieceTest, public ::testing::WithParamInterface<PieceCase> {};

// Through the buffer a step is a block; the system's runs double while they
// take no time (the tests' clock stands still), a block first.
TEST_P(CopyPieceCases, CopiesEveryByteWithOnePollPerStep) {
  const PieceCase& c = GetParam();
  Prepare(kStart + 3 * kBlock + 500);
  SystemCopies(c.inSystem);
  Ending end = Copy(kStart, c.count, c.xorByte);
  ASSERT_FALSE(end.ended) << end.report;
  EXPECT_TRUE(Destination() == Coded(source.substr(kStart, c.count), c.xorByte));
  EXPECT_EQ(console.KeyPolls(), c.polls);
  // Coded blocks must pass through the buffer.
  EXPECT_EQ(disk.Copies(), c.copies);
}

INSTANTIATE_TEST_SUITE_P(
    BothMeans, CopyPieceCases,
    ::testing::Values(
        PieceCase{false, 0, -1, 0, 0}, PieceCase{true, 0, -1, 0, 0}, PieceCase{false, 1, -1, 1, 0},
        PieceCase{true, 1, -1, 1, 1}, PieceCase{false, kBlock, -1, 1, 0},
        PieceCase{true, kBlock, -1, 1, 1}, PieceCase{false, kBlock + 1, -1, 2, 0},
        PieceCase{true, kBlock + 1, -1, 2, 2}, PieceCase{true, 2 * kBlock, -1, 2, 2},
        PieceCase{true, 3 * kBlock + 377, -1, 3, 3}, PieceCase{true, 2 * kBlock + 9, 0, 2, 2},
        PieceCase{false, 2 * kBlock + 9, 0, 3, 0}, PieceCase{true, 2 * kBlock + 9, 0x5A, 3, 0},
        PieceCase{false, 2 * kBlock + 9, 0x5A, 3, 0}, PieceCase{true, kBlock - 1, 255, 1, 0}));

// While a key can come, a run of the system's copy takes at most what lets
// a key be seen within 5 ms: runs double while they take well under that
// and halve when one takes longer. The clock moves as the system copies.
struct PaceCase : NamedCase {
  int64_t microsecondsPerBlock;
  int64_t slowRun;  // the run (counted from 1) that takes 20 ms more; 0: none
  std::vector<size_t> runs;
};

class SystemRuns : public CopyPieceTest, public ::testing::WithParamInterface<PaceCase> {
 protected:
  void TearDown() override {
    UseRunClock(nullptr);
    CopyPieceTest::TearDown();
  }
  static inline int64_t now = 0;
};

TEST_P(SystemRuns, LetAKeyBeSeenWithinFiveMilliseconds) {
  const PaceCase& c = GetParam();
  Prepare(kStart + 64 * kBlock);
  SystemCopies(true);
  UseRunClock([] { return now; });
  int64_t run = 0;
  disk.OnTransfer([&] {
    const Transfer& t = disk.Transfers().back();
    if (t.op != DiskOp::kCopy) return;
    now += static_cast<int64_t>(t.asked / kBlock) * c.microsecondsPerBlock;
    if (++run == c.slowRun) now += 20000;
  });
  ASSERT_FALSE(Copy(kStart, 64 * kBlock).ended);
  EXPECT_TRUE(Destination() == source.substr(kStart));
  EXPECT_EQ(RunsInBlocks(), c.runs);
  EXPECT_EQ(console.KeyPolls(), static_cast<int>(c.runs.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, SystemRuns,
    ::testing::Values(PaceCase{"Quick", 100, 0, {1, 2, 4, 8, 16, 16, 16, 1}},
                      PaceCase{"OneSlowRun", 100, 5, {1, 2, 4, 8, 16, 8, 16, 9}},
                      PaceCase{"SlowBlocks", 2000, 0, std::vector<size_t>(64, 1)},
                      PaceCase{"TooSlowForAnyRun", 6000, 0, std::vector<size_t>(64, 1)}),
    CaseName());

// A read, write or copy that a signal cut short (EINTR, with some bytes
// moved): the job asks again for the rest, or ends as Ctrl-Break where one
// was pressed, with what the call moved on the destination and no more.
struct CutShortCase {
  const char* name;
  // The kind of call that is cut short, after moving 1000 bytes.
  DiskOp op;
  bool inSystem;
  int xorByte;
  // What the destination holds when the break ends the job. Bytes of a cut-short read have only
  // reached the buffer, so just the first block counts; a write or system copy has already put its
  // 1000 bytes there.
  size_t writtenAtBreak;
};

void PrintTo(const CutShortCase& c, std::ostream* out) { *out << c.name; }

class CallCutShort : public CopyPieceTest, public ::testing::WithParamInterface<CutShortCase> {
 protected:
  static constexpr size_t kCount = 2 * kBlock + 9;
  Ending CopyCutShort() {
    Prepare(3 * kBlock);
    NoteWrittenFile(to, "dst", 0, false);
    SystemCopies(GetParam().inSystem);
    // The second block's call.
    disk.Interrupt(GetParam().op, 1000, 1);
    return Copy(kStart, kCount, GetParam().xorByte);
  }
};

TEST_P(CallCutShort, IsMadeAgainForTheRest) {
  Ending end = CopyCutShort();
  ASSERT_FALSE(end.ended) << end.report;
  EXPECT_TRUE(Destination() == Coded(source.substr(kStart, kCount), GetParam().xorByte));
}

TEST_P(CallCutShort, EndsAsCtrlBreakWhenOneWasPressed) {
  disk.OnCall(
      GetParam().op, [] { RequestBreak(); }, 1);
  Ending end = CopyCutShort();
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.code, 255);
  // What the call moved before the break counts, and no more.
  EXPECT_EQ(end.report, "zuplan: interrupted: dst holds the first " +
                            std::to_string(GetParam().writtenAtBreak) + " bytes of the piece");
  EXPECT_TRUE(Destination() ==
              Coded(source.substr(kStart, GetParam().writtenAtBreak), GetParam().xorByte));
}

INSTANTIATE_TEST_SUITE_P(
    Calls, CallCutShort,
    ::testing::Values(CutShortCase{"Read", DiskOp::kRead, false, 0x5A, kBlock},
                      CutShortCase{"Write", DiskOp::kWrite, false, 0x5A, kBlock + 1000},
                      CutShortCase{"Copy", DiskOp::kCopy, true, -1, kBlock + 1000}),
    [](const auto& test) { return std::string(test.param.name); });

// The refused run's first block goes through the buffer in its own step:
// still one poll per step, and a block for every step after it.
TEST_F(CopyPieceTest, FallsBackToTheBufferWhenTheSystemRefusesMidway) {
  Prepare(kStart + 4 * kBlock);
  SystemCopies(true);
  disk.FailOn(DiskOp::kCopy, EXDEV, 1);
  Ending end = Copy(kStart, 3 * kBlock + 10);
  ASSERT_FALSE(end.ended) << end.report;
  EXPECT_TRUE(Destination() == source.substr(kStart, 3 * kBlock + 10));
  EXPECT_EQ(RunsInBlocks(), (std::vector<size_t>{1, 2})) << "no copy is tried once refused";
  EXPECT_EQ(disk.Copies(), 1);
  EXPECT_EQ(console.KeyPolls(), 4);
}

// Down to a copy that stops one byte short of its block.
TEST_F(CopyPieceTest, AShortCopyIsCompletedThroughTheBuffer) {
  for (size_t moved : {size_t{1000}, kBlock - 1}) {
    SCOPED_TRACE(moved);
    disk = MemoryDisk();
    Prepare(3 * kBlock);
    SystemCopies(true);
    disk.CutShort(DiskOp::kCopy, moved);
    Ending end = Copy(0, 2 * kBlock + 3);
    ASSERT_FALSE(end.ended) << end.report;
    EXPECT_TRUE(Destination() == source.substr(0, 2 * kBlock + 3));
  }
}

TEST_F(CopyPieceTest, ReplacesAFileInPlaceThroughTheBufferWhereRangesOverlap) {
  source = PatternBytes(3 * kBlock, 3);
  disk.AddFile("one", source);
  ASSERT_EQ(disk.Open("one", OpenMode::kReadWrite, Links::kFollow, &from), 0);
  ASSERT_EQ(disk.Open("one", OpenMode::kReadWrite, Links::kFollow, &to), 0);
  disk.CopyInSystem(true);
  Ending end = Copy(1000, 2 * kBlock);
  ASSERT_FALSE(end.ended) << end.report;
  EXPECT_TRUE(disk.Get("one").data.substr(0, 2 * kBlock) == source.substr(1000, 2 * kBlock));
  EXPECT_EQ(disk.Copies(), 0);
}

// A file opened to append takes no copy inside the system (the kernel says
// EBADF, as XFS and btrfs do for a clone onto it): a refusal like any other,
// and the piece goes through the buffer, on either road.
TEST_F(CopyPieceTest, AnAppendingDestinationTakesThePieceThroughTheBuffer) {
  for (bool keyPossible : {true, false}) {
    SCOPED_TRACE(keyPossible ? "blocks" : "large steps");
    disk = MemoryDisk();
    source = PatternBytes(kStart + 3 * kBlock, 5);
    disk.AddFile("src", source);
    disk.AddFile("dst", std::string(kStart, 'o')).appendOnly = true;
    SystemCopies(true);
    if (!keyPossible) console.EndInput();
    FileHandle held = -1;
    ASSERT_EQ(disk.Open("src", OpenMode::kReadOnly, Links::kFollow, &from), 0);
    ASSERT_EQ(disk.Open("dst", OpenMode::kReadOnly, Links::kFollow, &held), 0);
    ASSERT_EQ(disk.Reopen(held, {}, OpenMode::kAppending, &to), 0);
    ASSERT_EQ(disk.Seek(to, kStart), 0);
    Ending end = Copy(kStart, 3 * kBlock);
    ASSERT_FALSE(end.ended) << end.report;
    EXPECT_TRUE(Destination() == std::string(kStart, 'o') + source.substr(kStart));
    EXPECT_EQ(RunsInBlocks().size(), 1u) << "tried once";
    EXPECT_EQ(disk.Copies(), 0);
  }
}

// The copy's faults, on both roads: the report names the file that failed,
// and the steps before the failure stay written, no byte more.
class CopyFaults : public CopyPieceTest, public ::testing::WithParamInterface<CopyFaultCase> {};

TEST_P(CopyFaults, EndWithARunTimeErrorNamingTheFile) {
  const CopyFaultCase& c = GetParam();
  Prepare(64 * kBlock);
  SystemCopies(c.inSystem);
  if (!c.keyPossible) console.EndInput();
  if (c.error) disk.FailOn(c.op, c.error, c.skip);
  else disk.CutShort(c.op, c.limit, c.skip);
  Ending end = Copy(0, 48 * kBlock);
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.report, c.report);
  EXPECT_EQ(Destination().size(), c.kept);
  EXPECT_TRUE(Destination() == source.substr(0, Destination().size()));
}

constexpr bool kBlocks = true, kLargeSteps = false, kSystem = true, kBuffer = false;
const std::string kReadFailed = "zuplan: src: Input/output error (run-time error 100)";
const std::string kReadShort =
    "zuplan: src: fewer bytes read than the piece needs (run-time error 100)";
const std::string kWriteFailed = "zuplan: dst: Input/output error (run-time error 101)";
const std::string kWriteShort = "zuplan: dst: fewer bytes written than asked (run-time error 101)";
const std::string kMediumFull = "zuplan: dst: No space left on device (run-time error 101)";

INSTANTIATE_TEST_SUITE_P(
    Faults, CopyFaults,
    ::testing::Values(
        CopyFaultCase{
            {"BlockReadFails"}, kBlocks, kBuffer, DiskOp::kRead, EIO, 0, 1, kReadFailed, kBlock},
        CopyFaultCase{
            {"BlockReadShort"}, kBlocks, kBuffer, DiskOp::kRead, 0, 100, 1, kReadShort, kBlock},
        CopyFaultCase{
            {"BlockWriteFails"}, kBlocks, kBuffer, DiskOp::kWrite, EIO, 0, 1, kWriteFailed, kBlock},
        CopyFaultCase{{"BlockWriteShort"},
                      kBlocks,
                      kBuffer,
                      DiskOp::kWrite,
                      0,
                      100,
                      1,
                      kWriteShort,
                      kBlock + 100},
        CopyFaultCase{{"BlockFindsMediumFull"},
                      kBlocks,
                      kBuffer,
                      DiskOp::kWrite,
                      ENOSPC,
                      0,
                      1,
                      kMediumFull,
                      kBlock},
        CopyFaultCase{{"RunFindsMediumFull"},
                      kBlocks,
                      kSystem,
                      DiskOp::kCopy,
                      ENOSPC,
                      0,
                      1,
                      kMediumFull,
                      kBlock},
        CopyFaultCase{
            {"RunFails"}, kBlocks, kSystem, DiskOp::kCopy, EIO, 0, 1, kWriteFailed, kBlock},
        CopyFaultCase{
            {"StepReadFails"}, kLargeSteps, kBuffer, DiskOp::kRead, EIO, 0, 1, kReadFailed, kStep},
        CopyFaultCase{
            {"StepReadShort"}, kLargeSteps, kBuffer, DiskOp::kRead, 0, 100, 1, kReadShort, kStep},
        CopyFaultCase{{"StepWriteFails"},
                      kLargeSteps,
                      kBuffer,
                      DiskOp::kWrite,
                      EIO,
                      0,
                      1,
                      kWriteFailed,
                      kStep},
        CopyFaultCase{{"StepWriteShort"},
                      kLargeSteps,
                      kBuffer,
                      DiskOp::kWrite,
                      0,
                      100,
                      1,
                      kWriteShort,
                      kStep + 100},
        CopyFaultCase{{"StepFindsMediumFull"},
                      kLargeSteps,
                      kBuffer,
                      DiskOp::kWrite,
                      ENOSPC,
                      0,
                      1,
                      kMediumFull,
                      kStep},
        // Once no key can come, the stretch is one run.
        CopyFaultCase{{"LargeRunFindsMediumFull"},
                      kLargeSteps,
                      kSystem,
                      DiskOp::kCopy,
                      ENOSPC,
                      0,
                      0,
                      kMediumFull,
                      0},
        CopyFaultCase{
            {"LargeRunFails"}, kLargeSteps, kSystem, DiskOp::kCopy, EIO, 0, 0, kWriteFailed, 0}),
    CaseName());

// The same on the buffer's road and on the system's.
class CopyPieceMeans : public CopyPieceTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CopyPieceMeans, ASourceEndingInsideThePieceIsAReadError) {
  Prepare(kBlock + 10);
  SystemCopies(GetParam());
  Ending end = Copy(0, 2 * kBlock);
  EXPECT_TRUE(end.ended);
  EXPECT_EQ(end.code, 100) << end.report;
}

// Before the third step: two blocks through the buffer, three in the
// system's first two runs.
TEST_P(CopyPieceMeans, AKeyArrivingMidwayStopsTheCopyBetweenSteps) {
  Prepare(5 * kBlock);
  SystemCopies(GetParam());
  console.OnKeyPoll([&] {
    if (console.KeyPolls() == 3) console.AddKeys("x");
  });
  Ending end = Copy(0, 5 * kBlock);
  EXPECT_TRUE(end.ended);
  EXPECT_EQ(end.code, 1);
  EXPECT_TRUE(Destination() == source.substr(0, (GetParam() ? 3 : 2) * kBlock));
  EXPECT_EQ(console.KeyPolls(), 3);
}

INSTANTIATE_TEST_SUITE_P(BufferAndSystem, CopyPieceMeans, ::testing::Bool());

// Progress asked for from outside: each request answered by one line before
// the next step, on the blocks' road and the large steps' alike, counted
// from the piece's start; one that came before the copy, or during its last
// step, never.
struct ProgressRequestCase : NamedCase {
  bool inputEnded;  // no key can come: the large steps' road
  size_t start;
  bool askedBefore;
  std::vector<std::pair<DiskOp, int>> askedAt;  // as the (n + 1)th call begins
  std::vector<std::string> lines;               // up to the per cent
};

class ProgressRequests : public CopyPieceTest,
                         public ::testing::WithParamInterface<ProgressRequestCase> {
 protected:
  void TearDown() override {
    ForgetProgressRequests();
    CopyPieceTest::TearDown();
  }
};

TEST_P(ProgressRequests, AreAnsweredOnceBeforeTheNextStep) {
  const ProgressRequestCase& c = GetParam();
  Prepare(c.start + 48 * kBlock);
  if (c.inputEnded) console.EndInput();
  for (const auto& [op, skip] : c.askedAt) disk.OnCall(op, NoteProgressRequest, skip);
  if (c.askedBefore) NoteProgressRequest();
  Ending end = Copy(c.start, 48 * kBlock, 0x5A);
  ASSERT_FALSE(end.ended) << end.report;
  EXPECT_TRUE(Destination() == Coded(source.substr(c.start), 0x5A));
  std::vector<std::string> told;
  for (const std::string& line : console.LinesAside()) {
    const size_t percent = line.find(" %");
    ASSERT_NE(percent, std::string::npos) << line;
    told.push_back(line.substr(0, percent + 2));
    EXPECT_TRUE(std::regex_match(line.substr(percent + 2),
                                 std::regex("   [0-9.]+ (B|KiB|MiB|GiB)/s   (-:--|[0-9:]+) left")))
        << line;
  }
  EXPECT_EQ(told, c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    BlocksAndLargeSteps, ProgressRequests,
    ::testing::Values(
        ProgressRequestCase{{"BeforeTheBlocks"}, false, 0, true, {}, {}},
        ProgressRequestCase{{"DuringABlock"},
                            false,
                            0,
                            false,
                            {{DiskOp::kRead, 5}},
                            {"192.0 KiB of 1.5 MiB   12 %"}},
        ProgressRequestCase{{"DuringABlockFromInsideTheSource"},
                            false,
                            16 * kBlock,
                            false,
                            {{DiskOp::kRead, 5}},
                            {"192.0 KiB of 1.5 MiB   12 %"}},
        ProgressRequestCase{{"TwiceDuringOneBlock"},
                            false,
                            0,
                            false,
                            {{DiskOp::kRead, 5}, {DiskOp::kWrite, 5}},
                            {"192.0 KiB of 1.5 MiB   12 %"}},
        ProgressRequestCase{{"DuringTwoBlocks"},
                            false,
                            0,
                            false,
                            {{DiskOp::kRead, 5}, {DiskOp::kWrite, 20}},
                            {"192.0 KiB of 1.5 MiB   12 %", "672.0 KiB of 1.5 MiB   43 %"}},
        ProgressRequestCase{{"DuringTheLastBlock"}, false, 0, false, {{DiskOp::kRead, 47}}, {}},
        ProgressRequestCase{{"BeforeTheLargeSteps"}, true, 0, true, {}, {}},
        ProgressRequestCase{
            {"DuringAStep"}, true, 0, false, {{DiskOp::kRead, 1}}, {"1.0 MiB of 1.5 MiB   66 %"}},
        ProgressRequestCase{{"DuringAStepFromInsideTheSource"},
                            true,
                            16 * kBlock,
                            false,
                            {{DiskOp::kRead, 1}},
                            {"1.0 MiB of 1.5 MiB   66 %"}},
        ProgressRequestCase{{"DuringTheLastStep"}, true, 0, false, {{DiskOp::kWrite, 2}}, {}}),
    CaseName());

}  // namespace
