// A read, write or copy is asked again for its rest until every byte has
// moved, the file ends or a call fails; a Ctrl-Break pressed meanwhile ends
// the program before the next call, where it could wait on a pipe.
#include "platform/calls_taking_breaks.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <string>

#include "platform/break_flag.h"
#include "support/files.h"
#include "support/named_case.h"
#include "support/program_trap.h"

namespace {

constexpr size_t kAsked = 4096;

// What the disk does at the first call: move all that was asked; part of
// it, as a pipe gives what has arrived; part, cut short by a signal
// (EINTR); part and no more, as at a full medium; part, and then fail at the
// call for the rest.
enum class FirstCall { kWhole, kInPart, kInterrupted, kCutShort, kInPartThenFails };
// A Ctrl-Break pressed as the first call begins, while breaks act or wait.
enum class Break { kNone, kPressed, kHeldBack };

struct LoopCase {
  const char* name;
  DiskOp op;
  FirstCall first;
  size_t moved;  // by the first call
  Break pressed;
  size_t sourceSize;
  // What comes of it: the program's end (0: the call returns), the error
  // returned, the bytes moved and how many calls the disk saw.
  int exitCode;
  int error;
  size_t done;
  size_t calls;
};

void PrintTo(const LoopCase& c, std::ostream* out) { *out << c.name; }

class CallsTakingBreaks : public ProgramTest, public ::testing::WithParamInterface<LoopCase> {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    source = PatternBytes(GetParam().sourceSize, 5);
    disk.AddFile("src", source);
    ASSERT_EQ(disk.Open("src", OpenMode::kReadOnly, Links::kFollow, &from), 0);
    ASSERT_EQ(disk.Create("dst", Links::kFollow, &to), 0);
    disk.CopyInSystem(true);
  }

  // The move asked for, and the bytes it left where they went.
  int Move(size_t* done, std::string* arrived) {
    switch (GetParam().op) {
      case DiskOp::kRead: {
        std::string buffer(kAsked, '\0');
        const int error = ReadTakingBreaks(disk, from, buffer.data(), kAsked, done);
        *arrived = buffer.substr(0, *done);
        return error;
      }
      case DiskOp::kWrite: {
        const int error = WriteTakingBreaks(disk, to, source.data(), kAsked, done);
        *arrived = disk.Get("dst").data;
        return error;
      }
      default: {
        const int error = CopyRangeTakingBreaks(disk, from, to, kAsked, done);
        *arrived = disk.Get("dst").data;
        return error;
      }
    }
  }

  std::string source;
  FileHandle from = -1;
  FileHandle to = -1;
};

void Inject(MemoryDisk& disk, const LoopCase& c) {
  if (c.pressed != Break::kNone) disk.OnCall(c.op, RequestBreak);
  HoldBackBreaks(c.pressed == Break::kHeldBack);
  switch (c.first) {
    case FirstCall::kWhole: break;
    case FirstCall::kInPart: disk.MoveInPart(c.op, c.moved); break;
    case FirstCall::kInterrupted: disk.Interrupt(c.op, c.moved); break;
    case FirstCall::kCutShort: disk.CutShort(c.op, c.moved); break;
    case FirstCall::kInPartThenFails:
      disk.MoveInPart(c.op, c.moved);
      disk.FailOn(c.op, EIO);
      break;
  }
}

TEST_P(CallsTakingBreaks, AskForTheRestOrEndAtABreak) {
  const LoopCase& c = GetParam();
  Inject(disk, c);
  size_t done = 0;
  std::string arrived;
  int error = -1;
  Ending end = RunToEnd([&] { error = Move(&done, &arrived); });
  ASSERT_EQ(disk.Transfers().size(), c.calls);
  // Each call after the first asks for what is still missing.
  size_t missing = kAsked;
  for (const MemoryDisk::Transfer& call : disk.Transfers()) {
    EXPECT_EQ(call.asked, missing);
    missing = kAsked - c.moved;
  }
  if (c.exitCode != 0) {
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.code, c.exitCode);
    return;
  }
  ASSERT_FALSE(end.ended) << end.report;
  EXPECT_EQ(error, c.error);
  EXPECT_EQ(done, c.done);
  EXPECT_TRUE(arrived == source.substr(0, c.done));
}

// A pipe that gave part of a block, with Ctrl-Break pressed before the rest,
// is not asked again: the call could wait for the rest.
INSTANTIATE_TEST_SUITE_P(
    Moves, CallsTakingBreaks,
    ::testing::Values(LoopCase{"AllInOneCall", DiskOp::kRead, FirstCall::kWhole, kAsked,
                               Break::kNone, 10000, 0, 0, kAsked, 1},
                      LoopCase{"ReadInPartThenTheRest", DiskOp::kRead, FirstCall::kInPart, 1000,
                               Break::kNone, 10000, 0, 0, kAsked, 2},
                      LoopCase{"WrittenInPartThenTheRest", DiskOp::kWrite, FirstCall::kInPart, 1,
                               Break::kNone, 10000, 0, 0, kAsked, 2},
                      LoopCase{"InterruptedWithoutABreak", DiskOp::kCopy, FirstCall::kInterrupted,
                               300, Break::kNone, 10000, 0, 0, kAsked, 2},
                      LoopCase{"InterruptedNothingMovedWithoutABreak", DiskOp::kWrite,
                               FirstCall::kInterrupted, 0, Break::kNone, 10000, 0, 0, kAsked, 2},
                      LoopCase{"InterruptedWithABreakWaiting", DiskOp::kRead,
                               FirstCall::kInterrupted, 300, Break::kPressed, 10000, 255, 0, 0, 1},
                      LoopCase{"BreakWaitingAfterAReadInPart", DiskOp::kRead, FirstCall::kInPart,
                               1000, Break::kPressed, 10000, 255, 0, 0, 1},
                      LoopCase{"BreakWaitingAfterACopyInPart", DiskOp::kCopy, FirstCall::kInPart,
                               1000, Break::kPressed, 10000, 255, 0, 0, 1},
                      // Where the work must be done whole, the break waits for it.
                      LoopCase{"BreakHeldBackAfterAWriteInPart", DiskOp::kWrite, FirstCall::kInPart,
                               1000, Break::kHeldBack, 10000, 0, 0, kAsked, 2},
                      LoopCase{"BreakWaitingAfterAWholeMove", DiskOp::kRead, FirstCall::kWhole,
                               kAsked, Break::kPressed, 10000, 0, 0, kAsked, 1},
                      LoopCase{"ReadToTheEndOfTheFile", DiskOp::kRead, FirstCall::kWhole, 700,
                               Break::kNone, 700, 0, 0, 700, 2},
                      LoopCase{"CopyToTheEndOfTheFile", DiskOp::kCopy, FirstCall::kWhole, 700,
                               Break::kNone, 700, 0, 0, 700, 2},
                      LoopCase{"ReadPastTheEndOfTheFile", DiskOp::kRead, FirstCall::kWhole, 0,
                               Break::kNone, 0, 0, 0, 0, 1},
                      LoopCase{"WriteOnAFullMedium", DiskOp::kWrite, FirstCall::kCutShort, 1000,
                               Break::kNone, 10000, 0, 0, 1000, 2},
                      LoopCase{"FailureAfterAReadInPart", DiskOp::kRead,
                               FirstCall::kInPartThenFails, 1000, Break::kNone, 10000, 0, EIO, 1000,
                               2}),
    CaseName());

}  // namespace
