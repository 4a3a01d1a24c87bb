// Standard input on which no key can ever come (/dev/null) lets the copy
// move in large steps; a terminal nobody types on keeps the blocks with a
// key check before each. Both leave the same bytes and the same report.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "e2e/job_run.h"
#include "e2e/small_disk.h"

namespace {

constexpr size_t kMiB = size_t{1024} * 1024;

struct QuietCase : NamedCase {
  std::vector<std::string> arguments;  // the source is a.dat
  std::string destination;             // the file to compare
  size_t oldSize;                      // bytes the destination holds first, if it exists
  bool onMemoryFileSystem;             // both files on /dev/shm
};

class QuietInputCopy : public ::testing::TestWithParam<QuietCase> {};

TEST_P(QuietInputCopy, GivesTheSameBytesWhetherAKeyCanComeOrNot) {
  const QuietCase& c = GetParam();
  if (c.onMemoryFileSystem && !FileExists("/dev/shm")) GTEST_SKIP() << "no /dev/shm here";
  const std::string source = PatternBytes(21 * kMiB + 5000, 3);
  const std::string old = PatternBytes(c.oldSize, 8);
  std::string results[2];
  int index = 0;
  for (QuietInput input : {QuietInput::kNull, QuietInput::kTerminal}) {
    SCOPED_TRACE(input == QuietInput::kNull ? "/dev/null" : "a terminal nobody types on");
    TempDir base;
    std::string place = base.path();
    if (c.onMemoryFileSystem) {
      place = "/dev/shm/zuplan-quiet-" + std::to_string(getpid());
      ASSERT_EQ(mkdir(place.c_str(), 0700), 0);
    }
    WriteFile(place + "/a.dat", source);
    if (c.oldSize > 0) WriteFile(place + "/" + c.destination, old);
    RunResult run = RunProgram(ZUPLAN_BINARY, c.arguments, place, input);
    EXPECT_EQ(run.exitCode, 0) << Shown(run);
    EXPECT_NE(run.out.find("Se han copiado"), std::string::npos) << Shown(run);
    results[index++] = ReadFile(place + "/" + c.destination);
    if (c.onMemoryFileSystem) std::filesystem::remove_all(place);
  }
  EXPECT_TRUE(results[0] == results[1])
      << "sizes " << results[0].size() << " and " << results[1].size();
  EXPECT_GT(results[0].size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, QuietInputCopy,
    ::testing::Values(
        QuietCase{{"NewFromInsideAPage"}, {"a.dat", "b.dat", "1001", "-3000"}, "b.dat", 0, false},
        QuietCase{
            {"NewFromAPageBoundary"}, {"a.dat", "b.dat", "8192", "20971521"}, "b.dat", 0, false},
        QuietCase{{"OverALongerFile"},
                  {"a.dat", "b.dat", "77", "16777216", "/P"},
                  "b.dat",
                  18 * kMiB,
                  false},
        QuietCase{
            {"OverAShorterFile"}, {"a.dat", "b.dat", "4095", "0", "/P"}, "b.dat", 5 * kMiB, false},
        QuietCase{{"Appended"}, {"a.dat", "b.dat", "3", "9437185", "/A"}, "b.dat", 1000, false},
        QuietCase{{"Coded"}, {"a.dat", "b.dat", "12345", "0", "$5A"}, "b.dat", 0, false},
        QuietCase{{"CodedOverAFile"},
                  {"a.dat", "b.dat", "0", "-1", "255", "/P"},
                  "b.dat",
                  22 * kMiB,
                  false},
        QuietCase{{"InPlace"}, {"a.dat", "a.dat", "100", "0", "/S", "/P"}, "a.dat", 0, false},
        QuietCase{
            {"InPlaceFarAhead"}, {"a.dat", "a.dat", "9000000", "0", "/S", "/P"}, "a.dat", 0, false},
        QuietCase{{"NewInMemory"}, {"a.dat", "b.dat", "1001", "0"}, "b.dat", 0, true},
        QuietCase{
            {"OverAFileInMemory"}, {"a.dat", "b.dat", "1001", "0", "/P"}, "b.dat", 2 * kMiB, true}),
    CaseName());

// A destination that fills up ends the same way whether a key can come or not.
TEST_F(SmallDisk, AFullMediumGivesTheSameReportWhetherAKeyCanComeOrNot) {
  const std::string source = PatternBytes(3 * kMiB);
  WriteFile(dir_ / "big.dat", source);
  std::string reports[2];
  int index = 0;
  for (QuietInput input : {QuietInput::kNull, QuietInput::kTerminal}) {
    RunResult run = RunProgram(ZUPLAN_BINARY, {"big.dat", "small/part.dat", "0", "0", "/P"},
                               dir_.path(), input);
    EXPECT_EQ(run.exitCode, 101) << Shown(run);
    EXPECT_EQ(run.out.find("Se han copiado"), std::string::npos) << Shown(run);
    reports[index++] = run.err;
  }
  EXPECT_EQ(reports[0], "zuplan: small/part.dat: No space left on device (run-time error 101)\n");
  EXPECT_EQ(reports[0], reports[1]);
}

// Where the program's open file of `name` stands: -1 while it has none
// open (or has ended).
int64_t PositionIn(pid_t pid, const std::string& name) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code error;
  for (const auto& fd : std::filesystem::directory_iterator(fds, error)) {
    if (std::filesystem::read_symlink(fd.path(), error).filename() != name) continue;
    std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + fd.path().filename().string());
    std::string field;
    int64_t position = -1;
    if (info >> field >> position && field == "pos:") return position;
  }
  return -1;
}

// A Ctrl-C ends a coded copy in large steps, between two of them. The copy
// of 64 GiB takes many seconds; the signal goes once it is seen reading.
TEST(QuietInput, CtrlCEndsCodedLargeSteps) {
  TempDir dir;
  WriteFile(dir / "holes.bin", "");
  // Nothing on the disk, read and coded all the same.
  ASSERT_EQ(::truncate((dir / "holes.bin").c_str(), 64LL << 30), 0);
  BackgroundProgram program = StartProgram(
      ZUPLAN_BINARY, {"holes.bin", "/dev/null", "0", "0", "$5A", "/P"}, dir.path(), "");
  while (PositionIn(program.pid, "holes.bin") <= 0 && !program.Ended()) usleep(1000);
  ASSERT_FALSE(program.Ended()) << "the copy was never seen under way";
  kill(program.pid, SIGINT);
  RunResult run = WaitForProgram(program, 20);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 255) << Shown(run);
  EXPECT_NE(run.out.find("^C"), std::string::npos) << Shown(run);
}

}  // namespace
