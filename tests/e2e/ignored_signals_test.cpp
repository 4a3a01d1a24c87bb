// A signal ignored when the program started stays ignored, as nohup and a
// script's background commands expect: at the destination question the job
// still waits, and the answer completes it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "e2e/job_run.h"

namespace {

struct IgnoredCase : NamedCase {
  std::string shellName;  // as the shell's trap names it
  int signal;
};

class IgnoredSignal : public ::testing::TestWithParam<IgnoredCase> {};

TEST_P(IgnoredSignal, StaysIgnored) {
  const IgnoredCase& c = GetParam();
  TempDir dir;
  WriteFile(dir / "a.dat", PatternBytes(1000));
  WriteFile(dir / "b.dat", "old");
  ASSERT_EQ(mkfifo((dir / "keys").c_str(), 0600), 0);
  int keys = open((dir / "keys").c_str(), O_RDWR);
  ASSERT_GE(keys, 0);
  BackgroundProgram program = StartProgram("/bin/sh",
                                           {"-c", "trap '' " + c.shellName + "; exec \"$0\" \"$@\"",
                                            ZUPLAN_BINARY, "a.dat", "b.dat", "10", "0"},
                                           dir.path(), dir / "keys");
  ASSERT_TRUE(WaitUntilWaiting(program, ZUPLAN_BINARY));
  for (int time = 0; time < 20; ++time) ASSERT_EQ(kill(program.pid, c.signal), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(program.Ended()) << "still at the question";
  ASSERT_EQ(write(keys, "S\n", 2), 2);
  RunResult run = WaitForProgram(program);
  close(keys);
  ExpectCompleted(run, 990);
  EXPECT_TRUE(ReadFile(dir / "b.dat") == PatternBytes(1000).substr(10));
}

INSTANTIATE_TEST_SUITE_P(AtStart, IgnoredSignal,
                         ::testing::Values(IgnoredCase{{"Hup"}, "HUP", SIGHUP},
                                           IgnoredCase{{"Int"}, "INT", SIGINT},
                                           IgnoredCase{{"Term"}, "TERM", SIGTERM},
                                           IgnoredCase{{"Alrm"}, "ALRM", SIGALRM}),
                         CaseName());

}  // namespace
