#include "job/copy_piece.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "job/block_moves.h"
#include "job/written_file.h"
#include "platform/break_flag.h"
#include "platform/progress_request.h"
#include "support/copy_fault_case.h"
#include "support/files.h"
#include "support/named_case.h"
#include "support/program_trap.h"

namespace {

constexpr size_t kBlock = BlockSize;
// Where most pieces start: on a page boundary, where a file system that
// clones takes the system's copy.
constexpr size_t kStart = 4096;

class CopyPieceTest : public ProgramTest {
 protected:
  // A source of `size` pattern bytes and a new empty destination, both open.
  void Prepare(size_t size) {
    source = PatternBytes(size, 7);
    disk.AddFile("src", source);
    ASSERT_EQ(disk.Open("src", OpenMode::kReadOnly, Links::kFollow, &from), 0);
    ASSERT_EQ(disk.Create("dst", Links::kFollow, &to), 0);
  }
  const std::string& Destination() const { return disk.Get("dst").data; }
  // The system copies between the files, and the plan takes its copy: the
  // destination's file system clones blocks, from page boundaries.
  void SystemCopies(bool copies) {
    disk.CopyInSystem(copies);
    disk.ShareBlocks(copies);
  }

  std::string source;
  FileHandle from = -1;
  FileHandle to = -1;
};

// The in-system copy of the memory disk, as the kernel does it.
TEST_F(CopyPieceTest, CopyRangeRefusesUntilToldToCopy) {
  Prepare(100);
  size_t done = 99;
  EXPECT_EQ(disk.CopyRange(from, to, 50, &done), EXDEV);
  EXPECT_TRUE(CopyRefused(EXDEV));
  EXPECT_EQ(done, 0u);
  EXPECT_TRUE(Destination().empty());

  disk.CopyInSystem(true);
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
  ASSERT_EQ(disk.Seek(from, 30), 0);
  size_t done;
  EXPECT_EQ(disk.CopyRange(from, same, 40, &done), EINVAL);
  EXPECT_TRUE(CopyRefused(EINVAL));
  ASSERT_EQ(disk.CopyRange(from, same, 30, &done), 0) << "ranges side by side";
  EXPECT_EQ(disk.Get("src").data, source.substr(30, 30) + source.substr(30));

  FileHandle readOnly;
  ASSERT_EQ(disk.Open("src", OpenMode::kReadOnly, Links::kFollow, &readOnly), 0);
  EXPECT_EQ(disk.CopyRange(from, readOnly, 10, &done), EBADF);
  EXPECT_FALSE(CopyRefused(ENOSPC));
  EXPECT_FALSE(CopyRefused(EIO));
}

struct PieceCase {
  bool inSystem;
  size_t count;
  int xorByte;
};

void PrintTo(const PieceCase& c, std::ostream* out) {
  *out << (c.inSystem ? "system" : "buffer") << " count " << c.count << " XOR " << c.xorByte;
}

class CopyPieceCases : public CopyPieceTest, public ::testing::WithParamInterface<PieceCase> {};

TEST_P(CopyPieceCases, CopiesEveryByteWithOnePollPerBlock) {
  const PieceCase& c = GetParam();
  Prepare(kStart + 3 * kBlock + 500);
  SystemCopies(c.inSystem);
  Ending end =
      RunToEnd([&] { CopyPiece(from, to, kStart, static_cast<int64_t>(c.count), c.xorByte); });
  ASSERT_FALSE(end.ended) << end.report;
  EXPECT_TRUE(Destination() == Coded(source.substr(kStart, c.count), c.xorByte));
  const int blocks = static_cast<int>((c.count + kBlock - 1) / kBlock);
  EXPECT_EQ(console.KeyPolls(), blocks);
  // Coded blocks must pass through the buffer; uncoded ones go through the
  // system where it copies.
  EXPECT_EQ(disk.Copies(), c.inSystem && c.xorByte <= 0 ? blocks : 0);
}

INSTANTIATE_TEST_SUITE_P(
    BothRoads, CopyPieceCases,
    ::testing::Values(PieceCase{false, 0, -1}, PieceCase{true, 0, -1}, PieceCase{false, 1, -1},
                      PieceCase{true, 1, -1}, PieceCase{false, kBlock, -1},
                      PieceCase{true, kBlock, -1}, PieceCase{false, kBlock + 1, -1},
                      PieceCase{true, kBlock + 1, -1}, PieceCase{true, 2 * kBlock, -1},
                      PieceCase{true, 3 * kBlock + 377, -1}, PieceCase{true, 2 * kBlock + 9, 0},
                      PieceCase{false, 2 * kBlock + 9, 0}, PieceCase{true, 2 * kBlock + 9, 0x5A},
                      PieceCase{false, 2 * kBlock + 9, 0x5A}, PieceCase{true, kBlock - 1, 255}));

// A read, write or copy that a signal cut short (EINTR, with some bytes
// moved): the job asks again for the rest, or ends as Ctrl-Break where one
// was pressed, with what the call moved on the destination and no more.
struct CutShortCase {
  const char* name;
  DiskOp op;
  bool inSystem;
  int xorByte;
  size_t writtenAtBreak;
};

void PrintTo(const CutShortCase& c, std::ostream* out) { *out << c.name; }

class CallCutShort : public CopyPieceTest, public ::testing::WithParamInterface<CutShortCase> {
 protected:
  static constexpr size_t kCount = 2 * kBlock + 9;
  Ending Copy() {
    Prepare(3 * kBlock);
    NoteWrittenFile(to, "dst", 0, false);
    SystemCopies(GetParam().inSystem);
    // The second block's call.
    disk.Interrupt(GetParam().op, 1000, 1);
    return RunToEnd([&] { CopyPiece(from, to, kStart, kCount, GetParam().xorByte); });
  }
};

TEST_P(CallCutShort, IsMadeAgainForTheRest) {
  Ending end = Copy();
  ASSERT_FALSE(end.ended) << end.report;
  EXPECT_TRUE(Destination() == Coded(source.substr(kStart, kCount), GetParam().xorByte));
}

TEST_P(CallCutShort, EndsAsCtrlBreakWhenOneWasPressed) {
  disk.OnCall(
      GetParam().op, [] { RequestBreak(); }, 1);
  Ending end = Copy();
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

TEST_F(CopyPieceTest, FallsBackToTheBufferWhenTheSystemRefusesMidway) {
  Prepare(kStart + 4 * kBlock);
  SystemCopies(true);
  disk.FailOn(DiskOp::kCopy, EXDEV, 1);
  Ending end = RunToEnd([&] { CopyPiece(from, to, kStart, 3 * kBlock + 10, -1); });
  ASSERT_FALSE(end.ended) << end.report;
  EXPECT_TRUE(Destination() == source.substr(kStart, 3 * kBlock + 10));
  EXPECT_EQ(disk.Copies(), 1) << "no copy is tried once refused";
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
    Ending end = RunToEnd([&] { CopyPiece(from, to, 0, 2 * kBlock + 3, -1); });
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
  Ending end = RunToEnd([&] { CopyPiece(from, to, 1000, 2 * kBlock, -1); });
  ASSERT_FALSE(end.ended) << end.report;
  EXPECT_TRUE(disk.Get("one").data.substr(0, 2 * kBlock) == source.substr(1000, 2 * kBlock));
  EXPECT_EQ(disk.Copies(), 0);
}

class CopyPieceFaults : public CopyPieceTest,
                        public ::testing::WithParamInterface<CopyFaultCase> {};

TEST_P(CopyPieceFaults, EndWithARunTimeError) {
  const CopyFaultCase& c = GetParam();
  Prepare(4 * kBlock);
  SystemCopies(c.inSystem);
  if (c.error) disk.FailOn(c.op, c.error, 1);
  else disk.CutShort(c.op, c.limit, 1);
  Ending end = RunToEnd([&] { CopyPiece(from, to, 0, 3 * kBlock, -1); });
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.code, c.number) << end.report;
  EXPECT_EQ(Destination().size(), c.kept) << "the first block stays written";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CopyPieceFaults,
    ::testing::Values(CopyFaultCase{"ReadFails", false, DiskOp::kRead, EIO, 0, 100, kBlock},
                      CopyFaultCase{"ReadShort", false, DiskOp::kRead, 0, 100, 100, kBlock},
                      CopyFaultCase{"WriteFails", false, DiskOp::kWrite, EIO, 0, 101, kBlock},
                      CopyFaultCase{"WriteShort", false, DiskOp::kWrite, 0, 100, 101, kBlock + 100},
                      CopyFaultCase{"MediumFull", true, DiskOp::kCopy, ENOSPC, 0, 101, kBlock},
                      CopyFaultCase{"CopyFails", true, DiskOp::kCopy, EIO, 0, 101, kBlock}),
    CaseName());

// The same on the buffer's road and on the system's.
class CopyPieceRoads : public CopyPieceTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CopyPieceRoads, ASourceEndingInsideThePieceIsAReadError) {
  Prepare(kBlock + 10);
  SystemCopies(GetParam());
  Ending end = RunToEnd([&] { CopyPiece(from, to, 0, 2 * kBlock, -1); });
  EXPECT_TRUE(end.ended);
  EXPECT_EQ(end.code, 100) << end.report;
}

TEST_P(CopyPieceRoads, AKeyArrivingMidwayStopsTheCopyBetweenBlocks) {
  Prepare(5 * kBlock);
  SystemCopies(GetParam());
  console.OnKeyPoll([&] {
    if (console.KeyPolls() == 3) console.AddKeys("x");
  });
  Ending end = RunToEnd([&] { CopyPiece(from, to, 0, 5 * kBlock, -1); });
  EXPECT_TRUE(end.ended);
  EXPECT_EQ(end.code, 1);
  EXPECT_TRUE(Destination() == source.substr(0, 2 * kBlock));
  EXPECT_EQ(console.KeyPolls(), 3);
}

INSTANTIATE_TEST_SUITE_P(BufferAndSystem, CopyPieceRoads, ::testing::Bool());

// Progress asked for from outside: each request answered by one line before
// the next step, on the blocks' road and the large steps' alike; one that
// came before the copy, or during its last step, never.
struct ProgressRequestCase : NamedCase {
  bool inputEnded;  // no key can come: the large steps' road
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
  Prepare(48 * kBlock);
  if (c.inputEnded) console.EndInput();
  for (const auto& [op, skip] : c.askedAt) disk.OnCall(op, NoteProgressRequest, skip);
  if (c.askedBefore) NoteProgressRequest();
  Ending end = RunToEnd([&] { CopyPiece(from, to, 0, 48 * kBlock, 0x5A); });
  ASSERT_FALSE(end.ended) << end.report;
  EXPECT_TRUE(Destination() == Coded(source, 0x5A));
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
        ProgressRequestCase{{"BeforeTheBlocks"}, false, true, {}, {}},
        ProgressRequestCase{
            {"DuringABlock"}, false, false, {{DiskOp::kRead, 5}}, {"192.0 KiB of 1.5 MiB   12 %"}},
        ProgressRequestCase{{"TwiceDuringOneBlock"},
                            false,
                            false,
                            {{DiskOp::kRead, 5}, {DiskOp::kWrite, 5}},
                            {"192.0 KiB of 1.5 MiB   12 %"}},
        ProgressRequestCase{{"DuringTwoBlocks"},
                            false,
                            false,
                            {{DiskOp::kRead, 5}, {DiskOp::kWrite, 20}},
                            {"192.0 KiB of 1.5 MiB   12 %", "672.0 KiB of 1.5 MiB   43 %"}},
        ProgressRequestCase{{"DuringTheLastBlock"}, false, false, {{DiskOp::kRead, 47}}, {}},
        ProgressRequestCase{{"BeforeTheLargeSteps"}, true, true, {}, {}},
        ProgressRequestCase{
            {"DuringAStep"}, true, false, {{DiskOp::kRead, 1}}, {"1.0 MiB of 1.5 MiB   66 %"}},
        ProgressRequestCase{{"DuringTheLastStep"}, true, false, {{DiskOp::kWrite, 2}}, {}}),
    CaseName());

}  // namespace
