/*
 * Checks the line that tells how far a copy has come, first its text and then when it is drawn.
 * ByteCountText and ProgressRowText are given plain numbers; ShowProgress is driven against a
 * console held in memory, whose clock moves only when a test or one of its hooks advances it. The
 * last tests run whole copies through RunJob, with the clock moved from the key poll or the
 * transfer, and look at what was shown on the way and what remains at the end.
 */
#include "platform/progress_row.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "job/block_moves.h"
#include "job/copy_plan.h"
#include "job/job.h"
#include "job/run_job.h"
#include "platform/break_flag.h"
#include "platform/console.h"
#include "support/files.h"
#include "support/program_trap.h"

namespace {

constexpr int64_t kKiB = 1024;
constexpr int64_t kMiB = 1024 * kKiB;
constexpr int64_t kGiB = 1024 * kMiB;

struct CountCase {
  int64_t bytes;
  std::string text;
};

void PrintTo(const CountCase& c, std::ostream* out) { *out << c.bytes; }

class ByteCounts : public ::testing::TestWithParam<CountCase> {};

TEST_P(ByteCounts, ShowInTheLargestUnitBelowThem) {
  EXPECT_EQ(ByteCountText(GetParam().bytes), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Units, ByteCounts,
                         ::testing::Values(CountCase{0, "0 B"}, CountCase{1023, "1023 B"},
                                           CountCase{1024, "1.0 KiB"}, CountCase{1536, "1.5 KiB"},
                                           CountCase{kMiB - 1, "1.0 MiB"},
                                           CountCase{kMiB + kMiB / 2, "1.5 MiB"},
                                           CountCase{16 * kGiB, "16.0 GiB"},
                                           CountCase{1024 * kGiB, "1.0 TiB"}));

struct RowCase {
  int64_t done, total, elapsedMs;
  std::string text;
};

void PrintTo(const RowCase& c, std::ostream* out) { *out << c.text; }

class RowTexts : public ::testing::TestWithParam<RowCase> {};

// The percentage is cut and the time left is rounded up. For 1 GiB of 16 in 500 ms, 6.25 gives 6
// %, and 15 GiB at 2 GiB/s are 7.5 s, shown as 0:08. With nothing done the rate is 0 and no time
// can be worked out, hence the dashes.
TEST_P(RowTexts, GiveCountsPercentRateAndTimeLeft) {
  const RowCase& c = GetParam();
  EXPECT_EQ(ProgressRowText(c.done, c.total, c.elapsedMs), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RowTexts,
    ::testing::Values(
        RowCase{kGiB, 16 * kGiB, 500, "1.0 GiB of 16.0 GiB   6 %   2.0 GiB/s   0:08 left"},
        RowCase{0, kMiB, 600, "0 B of 1.0 MiB   0 %   0 B/s   -:-- left"},
        // Nearly done is not done.
        RowCase{999, 1000, 1000, "999 B of 1000 B   99 %   999 B/s   0:01 left"},
        RowCase{1000, 1000, 1000, "1000 B of 1000 B   100 %   1000 B/s   0:00 left"},
        RowCase{kGiB, 64 * kGiB, 62000, "1.0 GiB of 64.0 GiB   1 %   16.5 MiB/s   1:05:06 left"}));

class ProgressRowTest : public ProgramTest {
 protected:
  // The base class has to set up the console first. A MemoryConsole shows no progress until told
  // to behave as a terminal, and the cursor's row 12 is where the progress row is expected.
  void SetUp() override {
    ProgramTest::SetUp();
    console.ShowProgressAsATerminalDoes();
    MoveCursor(1, 12);
  }
};

TEST_F(ProgressRowTest, AppearsAfterHalfASecondOnTheCursorsRowOutsideTheScreen) {
  ShowProgress(0, 16 * kGiB);
  console.AdvanceClock(499);
  ShowProgress(kGiB, 16 * kGiB);
  EXPECT_EQ(console.ProgressText(), "") << "short copies show nothing new";
  console.AdvanceClock(1);
  ShowProgress(kGiB, 16 * kGiB);
  EXPECT_EQ(console.ProgressText(), "1.0 GiB of 16.0 GiB   6 %   2.0 GiB/s   0:08 left");
  EXPECT_EQ(console.ProgressRowNumber(), 12);
  EXPECT_EQ(console.Row(12), "") << "the screen itself holds no progress";
  EXPECT_EQ(console.ClockReads(), 3) << "the clock once per call";
}

TEST_F(ProgressRowTest, IsRedrawnAtMostFiveTimesASecond) {
  ShowProgress(0, 100 * kGiB);
  for (int step = 1; step <= 40; ++step) {
    console.AdvanceClock(50);
    ShowProgress(step * kGiB / 10, 100 * kGiB);
  }
  // 2 s: shown at 0.5 s, then every 0.2 s.
  EXPECT_EQ(console.ProgressShown().size(), 8u);
  // The last drawing falls at 1.9 s, which is step 38, hence 3.8 GiB and not the 4.0 GiB of the
  // final call.
  EXPECT_EQ(console.ProgressText().substr(0, 20), "3.8 GiB of 100.0 GiB");
}

TEST_F(ProgressRowTest, IsWrittenOnlyWhenItChanges) {
  ShowProgress(0, 1000);
  // 500 bytes in 999.5 s leave 999.5 s, rounded up to 1000, or 16:40. After 200 ms more it is
  // 999.7 s and the same text, so nothing is written; after another 400 ms it is 1000.1 s, which
  // rounds up to 16:41.
  console.AdvanceClock(999500);
  ShowProgress(500, 1000);
  ASSERT_EQ(console.ProgressText(), "500 B of 1000 B   50 %   0 B/s   16:40 left");
  console.AdvanceClock(200);
  ShowProgress(500, 1000);
  EXPECT_EQ(console.ProgressShown().size(), 1u);
  console.AdvanceClock(400);
  ShowProgress(500, 1000);
  EXPECT_EQ(console.ProgressShown().size(), 2u) << "16:41 left";
}

TEST_F(ProgressRowTest, IsTakenAwayBeforeAnythingElseIsDrawn) {
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    console.AdvanceClock(100);
    ShowProgress(0, 16 * kGiB);
    // Past the half second, so that there is a row to take away in each round.
    console.AdvanceClock(700);
    ShowProgress(kGiB + way, 16 * kGiB);
    ASSERT_NE(console.ProgressText(), "");
    if (way == 0) WriteText("x");
    if (way == 1) ClearScreen();
    if (way == 2) {
      RequestBreak();
      // The requested break takes effect when the keyboard is looked at, and ending the program
      // has to clear the row too.
      Ending end = RunToEnd([] { KeyWaiting(); });
      EXPECT_EQ(end.code, 255);
    }
    EXPECT_EQ(console.ProgressText(), "");
  }
}

// Ten microseconds a block on a clock that moves 4 ms at a time: most
// blocks leave the clock alone, and the row comes all the same.
TEST_F(ProgressRowTest, FastBlocksReadTheClockEveryFewOnly) {
  // The clock moves 4 ms at every 400th block, 996 ms in all, so the row can come at about 0.5,
  // 0.7 and 0.9 s: at most three drawings.
  const int64_t total = kKiB * 32 * 100000;
  for (int64_t block = 0; block < 100000; ++block) {
    if (block > 0 && block % 400 == 0) console.AdvanceClock(4);
    ShowProgress(block * 32 * kKiB, total);
  }
  EXPECT_LT(console.ClockReads(), 100000 / 32);
  EXPECT_GT(console.ClockReads(), 100000 / 64 / 2);
  ASSERT_GE(console.ProgressShown().size(), 2u) << "at 0.5 s, and again after 0.2 s";
  EXPECT_LE(console.ProgressShown().size(), 3u);
}

TEST_F(ProgressRowTest, IsNeverDrawnWithoutATerminal) {
  // This console is never told to show progress as a terminal does, which is the one difference
  // from the fixture's.
  MemoryConsole headless;
  UseConsole(&headless);
  ShowProgress(0, kGiB);
  headless.AdvanceClock(5000);
  ShowProgress(kMiB, kGiB);
  EXPECT_TRUE(headless.ProgressShown().empty());
  EXPECT_EQ(headless.ClockReads(), 0) << "nor the clock read";
}

// The copy reports once per block, and the job's next screen takes the row
// away: the completion or abort report is what it is without it.
class ProgressOfACopy : public ProgressRowTest {
 protected:
  // Position 0 and CUANTO 0 take the whole file. The copy looks for a key once per block, so the
  // hook on that look serves as the clock of the copy.
  void Prepare(size_t size) {
    disk.AddFile("src", PatternBytes(size));
    TheJob.ORIGEN = "src";
    TheJob.DESTINO = "dst";
    TheJob.POS_ORIGEN = 0;
    TheJob.CUANTO = 0;
    // A tenth of a second per block.
    console.OnKeyPoll([this] { console.AdvanceClock(100); });
  }
};

TEST_F(ProgressOfACopy, ReadsTheClockOncePerBlockAndEndsWithTheReportAlone) {
  Prepare(20 * BlockSize + 5);
  Ending end = RunToEnd([] { RunJob(); });
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.code, 0) << end.report;
  EXPECT_EQ(console.ClockReads(), 21);
  // Before blocks 6, 8 ... 20: after half a second, every fifth of a second.
  ASSERT_EQ(console.ProgressShown().size(), 8u);
  // Five blocks are done after 500 ms. The five bytes beyond 20 blocks keep the share just under a
  // quarter, so it is cut to 24 %; 480 KiB at 320 KiB/s are 1.5 s, rounded up to 0:02.
  EXPECT_EQ(console.ProgressShown()[0], "160.0 KiB of 640.0 KiB   24 %   320.0 KiB/s   0:02 left");
  EXPECT_EQ(console.ProgressText(), "") << "taken away by the completion report";
  EXPECT_EQ(console.Row(5), std::string(27, ' ') + "Se han copiado 655365 bytes.");
  EXPECT_EQ(console.Row(6), "");
}

TEST_F(ProgressOfACopy, AKeyAbortsWithTheAbortReportAlone) {
  Prepare(20 * BlockSize);
  // The clock step of Prepare is repeated here along with the key. By the tenth look the half
  // second is over, so a row has been drawn for the abort report to remove.
  console.OnKeyPoll([this] {
    console.AdvanceClock(100);
    if (console.KeyPolls() == 10) console.AddKeys("x");
  });
  Ending end = RunToEnd([] { RunJob(); });
  EXPECT_EQ(end.code, 1);
  EXPECT_FALSE(console.ProgressShown().empty());
  EXPECT_EQ(console.ProgressText(), "");
  EXPECT_EQ(console.Row(5), std::string(28, ' ') + "Abortado por el usuario.");
}

TEST_F(ProgressOfACopy, LargeStepsReportOncePerStep) {
  constexpr size_t kPiece = size_t{8} * 1024 * 1024 + 1;
  Prepare(kPiece);
  // Starting at byte 1 leaves exactly 8 MiB of the file to copy. With the input ended the time has
  // to pass in the transfers, since the keyboard no longer paces the copy.
  TheJob.POS_ORIGEN = 1;  // buffered steps
  console.EndInput();
  disk.OnTransfer([this] { console.AdvanceClock(50); });
  Ending end = RunToEnd([] { RunJob(); });
  EXPECT_EQ(end.code, 0) << end.report;
  // Before each buffered step of the piece's 8 MiB, time passing between
  // any two.
  constexpr size_t kStep = kBufferedStepBlocks * BlockSize;
  EXPECT_EQ(console.ClockReads(), static_cast<int>((kPiece - 1) / kStep));
  EXPECT_FALSE(console.ProgressShown().empty());
  EXPECT_EQ(console.ProgressText(), "");
}

}  // namespace
