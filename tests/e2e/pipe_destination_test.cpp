// A pipe or FIFO as destination: opened for writing alone, so that a reader
// going away ends the job, and every wait on it yields to Ctrl-C.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "e2e/job_run.h"

namespace {

TEST(PipeDestination, AReaderThatGoesAwayEndsTheJobWithAWriteError) {
  TempDir dir;
  const std::string source = PatternBytes(4 << 20);
  WriteFile(dir / "big.dat", source);
  // The program's own standard output as destination, read by head.
  const std::string script =
      "{ timeout -s KILL 20 \"$0\" big.dat /dev/stdout 0 0 /P 2>err.txt; echo $? >code.txt; }"
      " | head -c 10 >head.txt";
  RunResult shell = RunProgram("/bin/sh", {"-c", script, ZUPLAN_BINARY}, dir.path());
  EXPECT_EQ(shell.exitCode, 0) << shell.err;
  EXPECT_EQ(ReadFile(dir / "code.txt"), "101\n") << "killed after 20 s: 137";
  EXPECT_NE(ReadFile(dir / "err.txt").find("zuplan: /dev/stdout: Broken pipe (run-time error 101)"),
            std::string::npos)
      << ReadFile(dir / "err.txt");
  EXPECT_EQ(ReadFile(dir / "head.txt"), source.substr(0, 10));
}

TEST(PipeDestination, AFifoThatIsReadGetsTheWholePiece) {
  TempDir dir;
  const std::string source = PatternBytes(1 << 20);
  WriteFile(dir / "big.dat", source);
  // Without write bits, which only root may write into all the same.
  const mode_t mode = geteuid() == 0 ? 0444 : 0600;
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), mode), 0);
  ASSERT_EQ(chmod((dir / "fifo").c_str(), mode), 0);
  std::string received;
  std::thread reader([&] { received = ReadFile(dir / "fifo"); });
  RunResult run = Zuplan(dir, {"big.dat", "fifo", "1000", "0", "/P"});
  reader.join();
  ExpectCompleted(run, static_cast<int64_t>(source.size()) - 1000);
  EXPECT_TRUE(received == source.substr(1000)) << received.size() << " bytes received";
  struct stat info {};
  ASSERT_EQ(stat((dir / "fifo").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_EQ(info.st_mode & 07777, mode);  // a pipe keeps its mode
}

// Ctrl-C while the program waits on a FIFO: for a reader to come, or for
// room in a pipe nobody empties.
class WaitOnAFifo : public ::testing::TestWithParam<bool> {};

TEST_P(WaitOnAFifo, YieldsToCtrlC) {
  const bool withReader = GetParam();
  TempDir dir;
  WriteFile(dir / "big.dat", PatternBytes(1 << 20));
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  // A reader that never reads.
  int reader = withReader ? open((dir / "fifo").c_str(), O_RDONLY | O_NONBLOCK) : -1;
  if (withReader) {
    ASSERT_GE(reader, 0);
  }
  BackgroundProgram program =
      StartProgram(ZUPLAN_BINARY, {"big.dat", "fifo", "0", "0", "/P"}, dir.path(), "");
  ASSERT_TRUE(WaitUntilWaiting(program, ZUPLAN_BINARY));
  kill(program.pid, SIGINT);
  RunResult run = WaitForProgram(program);
  if (reader >= 0) close(reader);
  EXPECT_EQ(run.exitCode, 255) << Shown(run);
  EXPECT_NE(run.out.find("^C"), std::string::npos) << Shown(run);
  EXPECT_EQ(run.out.find("Se han copiado"), std::string::npos);
  // A pipe has no position that would tell how much went into it.
  EXPECT_EQ(run.err, withReader
                         ? "zuplan: interrupted: an unknown part of the piece was written to fifo\n"
                         : "zuplan: interrupted: nothing was written\n");
}

INSTANTIATE_TEST_SUITE_P(PipeDestination, WaitOnAFifo, ::testing::Values(false, true),
                         [](const auto& test) {
                           return std::string(test.param ? "ForRoom" : "ForAReader");
                         });

}  // namespace
