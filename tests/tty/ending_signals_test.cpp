// Every signal that ends the program puts back what the job changed first:
// the terminal's modes and the mode of a file written in place. The modes
// are read by the shell that ran the program, right after it: an
// interactive shell would put back modes of its own and hide what the
// program left. SIGUSR1 ends nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/files.h"
#include "support/named_case.h"
#include "support/tmux_terminal.h"

namespace {

struct SignalCase : NamedCase {
  std::vector<int> signals;  // sent one right after the other
  bool endsTheProgram;
};

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class EndingSignal : public ::testing::TestWithParam<SignalCase> {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  }
  TempDir dir;
};

TEST_P(EndingSignal, PutsBackTheTerminalsModesAndTheFilesMode) {
  const SignalCase& c = GetParam();
  const std::string bytes = PatternBytes(1000);
  WriteFile(dir / "f", bytes);
  ASSERT_EQ(chmod((dir / "f").c_str(), 0444), 0);
  // No core file from the signals that dump one; the program's process id
  // from the shell that becomes it.
  WriteFile(dir / "run.sh", std::string("ulimit -c 0\n"
                                        "sh -c 'echo $$ > zuplan.pid; exec \"$0\" \"$@\"' '") +
                                ZUPLAN_BINARY +
                                "' f f 2 0 /S\n"
                                "echo \"rc=$?\"\n"
                                "stty -a | tr ' ' '\\n' | grep -x -e icanon -e echo -e -icanon "
                                "-e -echo | tr '\\n' ' '; echo MODES-READ\n");
  TmuxTerminal terminal(dir.path());
  terminal.RunCommand("sh run.sh");
  ASSERT_TRUE(terminal.WaitFor("(S/A)?")) << terminal.Screen();
  ASSERT_EQ(ModeOf(dir / "f"), 0644u) << "made writable for the job";
  const pid_t pid = std::atoi(ReadFile(dir / "zuplan.pid").c_str());
  ASSERT_GT(pid, 0);
  for (int signal : c.signals) ASSERT_EQ(kill(pid, signal), 0);
  if (!c.endsTheProgram) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(kill(pid, 0), 0) << "still at the question\n" << terminal.Screen();
    terminal.Type("S");
  }
  ASSERT_TRUE(terminal.WaitFor("MODES-READ")) << terminal.Screen();
  const std::string screen = terminal.Screen();
  const size_t rc = screen.rfind("rc=");
  ASSERT_NE(rc, std::string::npos) << screen;
  const int status = std::atoi(screen.c_str() + rc + 3);
  if (c.endsTheProgram) {
    bool bySent = false;
    for (int signal : c.signals) bySent = bySent || status == 128 + signal;
    EXPECT_TRUE(bySent) << "rc=" << status;
  } else {
    EXPECT_EQ(status, 0) << screen;
  }
  EXPECT_NE(screen.find("icanon echo MODES-READ"), std::string::npos) << screen;
  EXPECT_EQ(ModeOf(dir / "f"), 0444u);
  EXPECT_TRUE(ReadFile(dir / "f") == (c.endsTheProgram ? bytes : bytes.substr(2)));
}

INSTANTIATE_TEST_SUITE_P(
    AtTheDestinationQuestion, EndingSignal,
    ::testing::Values(SignalCase{{"Hup"}, {SIGHUP}, true}, SignalCase{{"Quit"}, {SIGQUIT}, true},
                      SignalCase{{"Abrt"}, {SIGABRT}, true}, SignalCase{{"Alrm"}, {SIGALRM}, true},
                      SignalCase{{"Term"}, {SIGTERM}, true}, SignalCase{{"Usr2"}, {SIGUSR2}, true},
                      SignalCase{{"Vtalrm"}, {SIGVTALRM}, true},
                      SignalCase{{"Prof"}, {SIGPROF}, true}, SignalCase{{"Xcpu"}, {SIGXCPU}, true},
                      SignalCase{{"Sys"}, {SIGSYS}, true}, SignalCase{{"Trap"}, {SIGTRAP}, true},
                      SignalCase{{"Pwr"}, {SIGPWR}, true},
                      SignalCase{{"Stkflt"}, {SIGSTKFLT}, true}, SignalCase{{"Io"}, {SIGIO}, true},
                      SignalCase{{"RealTimeFirst"}, {SIGRTMIN}, true},
                      SignalCase{{"RealTimeFifth"}, {SIGRTMIN + 4}, true},
                      SignalCase{{"RealTimeLast"}, {SIGRTMAX}, true},
                      // The second comes while the first puts things back.
                      SignalCase{{"TermHupAlrmAtOnce"}, {SIGTERM, SIGHUP, SIGALRM}, true},
                      SignalCase{{"Usr1"}, {SIGUSR1}, false},
                      SignalCase{{"Usr1ManyTimes"}, std::vector<int>(50, SIGUSR1), false}),
    CaseName());

}  // namespace
