// Once no key can come, the piece moves in large steps: 512 KiB through the
// buffer, the whole stretch at once where the system clones; byte for byte
// as the blocks would have moved it, with Ctrl-Break still looked at before
// each step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "job/block_moves.h"
#include "job/copy_piece.h"
#include "job/copy_plan.h"
#include "job/room_ahead.h"
#include "platform/break_flag.h"
#include "support/files.h"
#include "support/program_trap.h"

namespace {

constexpr size_t kBlock = BlockSize;
constexpr size_t kMiB = size_t{1024} * 1024;
constexpr size_t kStep = kBufferedStepBlocks * BlockSize;

// Buffered steps that `bytes` take.
size_t Steps(size_t bytes) { return (bytes + kStep - 1) / kStep; }
using Transfer = MemoryDisk::Transfer;

class LargeStepsTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    console.EndInput();
  }
  // A source of `size` pattern bytes, and a destination holding
  // `destinationSize` other bytes (a new one when 0), both open.
  void Prepare(size_t size, size_t destinationSize = 0) {
    source = PatternBytes(size, 7);
    old = PatternBytes(destinationSize, 99);
    disk.AddFile("src", source);
    disk.AddFile("dst", old);
    ASSERT_EQ(disk.Open("src", OpenMode::kReadOnly, Links::kFollow, &from), 0);
    ASSERT_EQ(disk.Open("dst", OpenMode::kReadWrite, Links::kFollow, &to), 0);
  }
  Ending Copy(int64_t start, size_t count, int xorByte = -1) {
    return RunToEnd([&] {
      CopyPiece({.source = from,
                 .destination = to,
                 .start = start,
                 .count = static_cast<int64_t>(count),
                 .xorByte = CodingOf(xorByte),
                 .sourceName = "src",
                 .destinationName = "dst"});
    });
  }
  // The piece over the start of the old destination, whose bytes beyond
  // it stay, since the copy cuts nothing.
  std::string Expected(int64_t start, size_t count, int xorByte = -1) const {
    std::string piece = Coded(source.substr(static_cast<size_t>(start), count), xorByte);
    return old.size() > count ? piece + old.substr(count) : piece;
  }
  const std::string& Destination() const { return disk.Get("dst").data; }
  std::vector<Transfer> Only(DiskOp op) const {
    std::vector<Transfer> found;
    for (const Transfer& t : disk.Transfers()) {
      if (t.op == op) found.push_back(t);
    }
    return found;
  }

  std::string source, old;
  // Handles belong to the disk that opened them, so they must be opened anew through Prepare after
  // the disk is replaced.
  FileHandle from = -1;
  FileHandle to = -1;
};

TEST_F(LargeStepsTest, AnExistingDestinationOnAMediumGetsBufferedStepsAndNoKeyCheck) {
  Prepare(20 * kMiB + 8192, 20 * kMiB + 1000);
  disk.CopyInSystem(true);
  ASSERT_FALSE(Copy(4096, 20 * kMiB + 5).ended);
  EXPECT_TRUE(Destination() == Expected(4096, 20 * kMiB + 5));
  EXPECT_TRUE(Only(DiskOp::kCopy).empty()) << "old bytes on a medium";
  EXPECT_EQ(Only(DiskOp::kWrite).size(), Steps(20 * kMiB + 5));
  EXPECT_EQ(console.KeyPolls(), 0) << "none can come";
  EXPECT_TRUE(disk.Reservations().empty()) << "nothing grows";
}

// A clone moves no bytes: the piece is one run, with no room set aside
// before it, over old bytes and into a new file alike.
TEST_F(LargeStepsTest, AFileSystemThatClonesGetsOneRunFromPageBoundaries) {
  for (size_t oldSize : {size_t{0}, 20 * kMiB + 1000}) {
    SCOPED_TRACE(oldSize);
    disk = MemoryDisk();
    Prepare(20 * kMiB + 8192, oldSize);
    disk.CopyInSystem(true);
    disk.ShareBlocks(true);
    ASSERT_FALSE(Copy(4096, 20 * kMiB + 5).ended);
    EXPECT_TRUE(Destination() == Expected(4096, 20 * kMiB + 5));
    EXPECT_EQ(disk.Transfers(), (std::vector<Transfer>{{DiskOp::kCopy, 20 * kMiB + 5}}));
    EXPECT_TRUE(disk.Reservations().empty());
  }
}

// A device is handed the source's pages in runs of 8 MiB.
TEST_F(LargeStepsTest, ADeviceGetsSystemRunsOf8MiB) {
  Prepare(20 * kMiB + 8192);
  const_cast<MemoryDisk::File&>(disk.Get("dst")).special = true;
  disk.CopyInSystem(true);
  ASSERT_FALSE(Copy(1, 20 * kMiB + 5).ended);
  EXPECT_TRUE(Destination() == Expected(1, 20 * kMiB + 5));
  EXPECT_EQ(disk.Transfers(), (std::vector<Transfer>{{DiskOp::kCopy, 8 * kMiB},
                                                     {DiskOp::kCopy, 8 * kMiB},
                                                     {DiskOp::kCopy, 4 * kMiB + 5}}));
}

TEST_F(LargeStepsTest, ANewDestinationFromInsideAPageGetsBufferedStepsAndRoomAhead) {
  const size_t count = 17 * kStep + 5;
  Prepare(count + 2000);
  disk.CopyInSystem(true);
  ASSERT_FALSE(Copy(1000, count).ended);
  EXPECT_TRUE(Destination() == Expected(1000, count));
  std::vector<Transfer> reads = Only(DiskOp::kRead), writes = Only(DiskOp::kWrite);
  // The last block's read comes back short, and the call for its rest finds
  // the end of the file.
  ASSERT_EQ(reads.size(), 19u);
  ASSERT_EQ(writes.size(), 18u);
  EXPECT_EQ(reads[0].asked, kStep);
  EXPECT_EQ(writes[16].asked, kStep);
  // The last read asks for whole blocks, as every read does.
  EXPECT_EQ(reads[17].asked, kBlock);
  EXPECT_EQ(reads[18].asked, kBlock - 1005);
  EXPECT_EQ(writes[17].asked, 5u);
  EXPECT_TRUE(Only(DiskOp::kCopy).empty());
  // 8 MiB at a time, end to end, ahead of the step that needs it.
  const int64_t room = kRoomAhead;
  std::vector<std::pair<int64_t, int64_t>> reserved;
  for (int64_t at = 0; at < static_cast<int64_t>(count); at += room) {
    reserved.emplace_back(at, std::min(room, static_cast<int64_t>(count) - at));
  }
  EXPECT_EQ(disk.Reservations(), reserved);
}

// Where the system copies but shares no blocks, the buffer is faster, from
// page boundaries on a medium as in memory; only a medium gets room ahead.
TEST_F(LargeStepsTest, WithoutClonesTheBufferTakesEveryStep) {
  for (bool inMemory : {false, true}) {
    SCOPED_TRACE(inMemory ? "in memory" : "on a medium");
    // A fresh disk drops the transfers and reservations of the pass before, which the counts below
    // would otherwise include.
    disk = MemoryDisk();
    Prepare(10 * kMiB);
    disk.CopyInSystem(true);
    disk.HoldInMemory(inMemory);
    ASSERT_FALSE(Copy(8192, 9 * kMiB).ended);
    EXPECT_TRUE(Destination() == Expected(8192, 9 * kMiB));
    EXPECT_TRUE(Only(DiskOp::kCopy).empty());
    EXPECT_EQ(Only(DiskOp::kWrite).size(), Steps(9 * kMiB));
    // On a medium 9 MiB needs room twice, first 8 MiB and then the remaining 1 MiB.
    EXPECT_EQ(disk.Reservations().size(), inMemory ? 0u : 2u);
  }
}

TEST_F(LargeStepsTest, CodedBytesTakeBufferedStepsEvenWhereTheSystemCopies) {
  Prepare(4 * kMiB, 4 * kMiB);
  disk.CopyInSystem(true);
  disk.ShareBlocks(true);
  // Start 0 and shared blocks would allow a system run, but that moves bytes unchanged, so the XOR
  // byte forces the way through the buffer.
  ASSERT_FALSE(Copy(0, 3 * kMiB, 0x5A).ended);
  EXPECT_TRUE(Destination() == Expected(0, 3 * kMiB, 0x5A));
  EXPECT_EQ(Only(DiskOp::kWrite).size(), Steps(3 * kMiB));
  EXPECT_TRUE(Only(DiskOp::kCopy).empty());
}

// The refused run's first block goes through the buffer in its step, the
// rest in buffered steps.
TEST_F(LargeStepsTest, ARefusalTurnsTheRestIntoBufferedSteps) {
  Prepare(30 * kMiB);
  disk.CopyInSystem(true);
  disk.ShareBlocks(true);
  disk.FailOn(DiskOp::kCopy, EXDEV);
  ASSERT_FALSE(Copy(4096, 20 * kMiB).ended);
  EXPECT_TRUE(Destination() == Expected(4096, 20 * kMiB));
  EXPECT_EQ(Only(DiskOp::kCopy).size(), 1u) << "no copy is tried once refused";
  std::vector<Transfer> writes = Only(DiskOp::kWrite);
  ASSERT_EQ(writes.size(), 1 + Steps(20 * kMiB - kBlock));
  EXPECT_EQ(writes[0].asked, kBlock);
  EXPECT_EQ(writes[1].asked, kStep);
  // The room set aside: the piece grows a file on a medium.
  EXPECT_EQ(disk.Reservations().size(), 3u);
}

TEST_F(LargeStepsTest, AShortSystemRunIsCompletedThroughTheBuffer) {
  Prepare(12 * kMiB);
  disk.CopyInSystem(true);
  disk.ShareBlocks(true);
  disk.CutShort(DiskOp::kCopy, 3 * kMiB + 17);
  ASSERT_FALSE(Copy(0, 10 * kMiB).ended);
  EXPECT_TRUE(Destination() == Expected(0, 10 * kMiB));
  // The short call and the one for its rest, which finds nothing: no copy
  // inside the system after them.
  EXPECT_EQ(Only(DiskOp::kCopy).size(), 2u);
}

TEST_F(LargeStepsTest, InputEndingMidwayTurnsTheRestIntoLargeSteps) {
  Prepare(6 * kMiB);
  disk.CopyInSystem(true);
  disk.ShareBlocks(true);
  // Keys may come at first, as from a pipe whose writer then closes it.
  MemoryConsole keysAtFirst;
  UseConsole(&keysAtFirst);
  keysAtFirst.OnKeyPoll([&] {
    if (keysAtFirst.KeyPolls() == 3) keysAtFirst.EndInput();
  });
  ASSERT_FALSE(Copy(4096, 5 * kMiB).ended);
  EXPECT_TRUE(Destination() == Expected(4096, 5 * kMiB));
  // Runs paced for a key at first, doubling; then the rest at once.
  EXPECT_EQ(keysAtFirst.KeyPolls(), 3);
  EXPECT_EQ(disk.Transfers(), (std::vector<Transfer>{{DiskOp::kCopy, kBlock},
                                                     {DiskOp::kCopy, 2 * kBlock},
                                                     {DiskOp::kCopy, 4 * kBlock},
                                                     {DiskOp::kCopy, 5 * kMiB - 7 * kBlock}}));
}

TEST_F(LargeStepsTest, AKeyGivenBeforeTheEndStillAborts) {
  Prepare(4 * kMiB);
  // The key is queued after SetUp has ended the input. A waiting key must still be seen before the
  // end is, and before the first transfer, so the destination stays empty.
  console.AddKeys("x");
  Ending end = Copy(0, 3 * kMiB);
  EXPECT_TRUE(end.ended);
  EXPECT_EQ(end.code, 1);
  EXPECT_TRUE(Destination().empty());
}

TEST_F(LargeStepsTest, OneBlockMovesAsABlock) {
  Prepare(kMiB);
  disk.CopyInSystem(true);
  disk.ShareBlocks(true);
  ASSERT_FALSE(Copy(4096, kBlock).ended);
  EXPECT_TRUE(Destination() == Expected(4096, kBlock));
  EXPECT_EQ(disk.Transfers(), (std::vector<Transfer>{{DiskOp::kCopy, kBlock}}));
}

TEST_F(LargeStepsTest, CtrlBreakIsLookedAtBeforeEveryStep) {
  Prepare(6 * kMiB);
  // The second write is already in the list when the hook runs and is still carried out. The break
  // is then noticed before a third read.
  disk.OnTransfer([&] {
    if (Only(DiskOp::kWrite).size() == 2) RequestBreak();  // the second step's write
  });
  Ending end = Copy(1000, 5 * kMiB);
  EXPECT_TRUE(end.ended);
  EXPECT_EQ(end.code, 255);
  EXPECT_TRUE(Destination() == source.substr(1000, 2 * kStep)) << "two steps done, no third";
  EXPECT_EQ(Only(DiskOp::kRead).size(), 2u);
}

// A Ctrl-C that comes while the second step is read stops the steps after it.
TEST_F(LargeStepsTest, CtrlBreakDuringAStepsReadStopsTheStepsAfterIt) {
  Prepare(6 * kMiB);
  disk.OnTransfer([&] {
    if (disk.Transfers().back().op == DiskOp::kRead && Only(DiskOp::kRead).size() == 2) {
      RequestBreak();
    }
  });
  Ending end = Copy(1000, 5 * kMiB);
  EXPECT_EQ(end.code, 255);
  // Only an upper bound: the step whose read was interrupted may or may not still be written.
  EXPECT_LE(Destination().size(), 2 * kStep);
}

// Each step is read, coded and written before the next is read.
TEST_F(LargeStepsTest, EachStepIsReadThenWritten) {
  for (bool failing : {false, true}) {
    SCOPED_TRACE(failing ? "a read fails" : "all reads whole");
    disk = MemoryDisk();
    Prepare(4 * kMiB);
    // Two reads pass and the third fails, giving read, write, read, write, read: five transfers,
    // with two steps in the destination.
    if (failing) disk.FailOn(DiskOp::kRead, EIO, 2);
    Ending end = Copy(1000, 3 * kMiB, 0x5A);
    const std::vector<Transfer>& transfers = disk.Transfers();
    for (size_t i = 0; i < transfers.size(); ++i) {
      EXPECT_EQ(transfers[i].op, i % 2 == 0 ? DiskOp::kRead : DiskOp::kWrite) << i;
    }
    if (failing) {
      EXPECT_EQ(end.code, 100) << end.report;
      EXPECT_EQ(transfers.size(), 5u);
      EXPECT_TRUE(Destination() == Coded(source.substr(1000, 2 * kStep), 0x5A));
    } else {
      EXPECT_FALSE(end.ended) << end.report;
      EXPECT_EQ(transfers.size(), 2 * Steps(3 * kMiB));
      EXPECT_TRUE(Destination() == Expected(1000, 3 * kMiB, 0x5A));
    }
  }
}

// Down to a source one byte short, whose last step's read comes one short.
TEST_F(LargeStepsTest, ASourceEndingInsideThePieceIsAReadError) {
  for (size_t size : {5 * kMiB + 10, 6 * kMiB - 1}) {
    for (bool inSystem : {false, true}) {
      SCOPED_TRACE(std::to_string(size) + (inSystem ? " system" : " buffer"));
      disk = MemoryDisk();
      // In the system pass the destination already holds 6 MiB, so its size cannot tell that bytes
      // are missing. The code 100 must come from the source running out.
      Prepare(size, inSystem ? 6 * kMiB : 0);
      disk.CopyInSystem(inSystem);
      disk.ShareBlocks(inSystem);
      Ending end = Copy(0, 6 * kMiB);
      EXPECT_TRUE(end.ended);
      EXPECT_EQ(end.code, 100) << end.report;
    }
  }
}

// Pieces around the block, the step and the run, from starts on and off
// page boundaries, into new and existing destinations.
struct BytesCase {
  size_t count;
  int64_t start;
  int xorByte;
  bool inSystem;
  size_t destinationSize;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BytesCase; without it a failing case would be shown as raw bytes.
void PrintTo(const BytesCase& c, std::ostream* out) {
  *out << "count " << c.count << " from " << c.start << " XOR " << c.xorByte
       << (c.inSystem ? " system" : " buffer") << " over " << c.destinationSize;
}

class LargeStepBytes : public LargeStepsTest, public ::testing::WithParamInterface<BytesCase> {};

TEST_P(LargeStepBytes, AreThoseOfThePiece) {
  const BytesCase& c = GetParam();
  // Three more blocks follow the piece in the source, so a copy that runs too far brings in extra
  // bytes instead of being stopped by the end of the file.
  Prepare(static_cast<size_t>(c.start) + c.count + 3 * kBlock, c.destinationSize);
  disk.CopyInSystem(c.inSystem);
  disk.ShareBlocks(c.inSystem);
  Ending end = Copy(c.start, c.count, c.xorByte);
  ASSERT_FALSE(end.ended) << end.report;
  EXPECT_TRUE(Destination() == Expected(c.start, c.count, c.xorByte));
}

std::vector<BytesCase> BytesCases() {
  std::vector<BytesCase> cases;
  // Values just below, at and just above a limit catch a step or run that is one byte out.
  // Thirteen counts with eight cases each make 104 cases. A count of exactly one block has its own
  // test, OneBlockMovesAsABlock.
  const size_t counts[] = {kBlock - 1,
                           kBlock + 1,
                           2 * kBlock,
                           kStep - 1,
                           kStep,
                           kStep + 1,
                           kMiB - 1,
                           kMiB,
                           kMiB + 1,
                           8 * kMiB - 1,
                           8 * kMiB,
                           8 * kMiB + 1,
                           16 * kMiB + kBlock + 3};
  for (size_t count : counts) {
    // Offset 0 is a page boundary, and 4095 is the last byte of the first page.
    for (int64_t start : {int64_t{0}, int64_t{4095}}) {
      cases.push_back({count, start, -1, true, 0});
      // Seven old bytes lie beyond the piece and must survive.
      cases.push_back({count, start, -1, true, count + 7});
      cases.push_back({count, start, 0x5A, true, 0});
    }
    cases.push_back({count, 1, -1, false, 0});
    // The first half of the piece overwrites old bytes and the second half makes the file grow.
    cases.push_back({count, 12288, 255, false, count / 2});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Boundaries, LargeStepBytes, ::testing::ValuesIn(BytesCases()));

}  // namespace
