// Every way the program can end on a terminal leaves it as the user had
// it: canonical mode with echo, default colours, the terminal's own cursor.
#include <gtest/gtest.h>

#include <signal.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "support/files.h"
#include "support/named_case.h"
#include "support/tmux_terminal.h"

namespace {

using Action = std::function<void(TmuxTerminal&, const TempDir&)>;

// One row of the table of endings. A null act means nobody touches the keyboard and the run ends
// by itself. destinationExists puts an old dst.dat in place first, without which a plain job has
// nothing to ask about. exitCode is the shell's view of the ending, so a death by signal 15 is
// expected as 128 + 15 = 143.
struct EndingCase {
  std::string name;
  std::vector<std::string> arguments;
  bool destinationExists;
  Action act;  // what the user does while the program runs
  int exitCode;
};

void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

// The parameters of the last control sequence "ESC [ params final" in the
// log whose parameters are digits and ";" only; "none" when there is none.
std::string LastSequence(const std::string& log, const std::string& final) {
  std::string last = "none";
  // The search goes on one byte after each ESC found, so a sequence that does not match costs
  // nothing. In "ESC[1;31m text ESC[0m" with final "m", last becomes "1;31" and then "0".
  // "ESC[?25h" stops at the "?", matches no "m" and leaves last alone.
  for (size_t at = log.find("\x1b["); at != std::string::npos; at = log.find("\x1b[", at + 1)) {
    size_t end = at + 2;
    while (end < log.size() &&
           (std::isdigit(static_cast<unsigned char>(log[end])) || log[end] == ';')) {
      ++end;
    }
    // A sequence cut off by the end of the log leaves end at log.size(), which compare accepts and
    // finds unequal. Empty parameters are stored as an empty string, distinct from "none".
    if (log.compare(end, final.size(), final) == 0) last = log.substr(at + 2, end - at - 2);
  }
  return last;
}

// Whether the last colour and cursor shape the terminal was sent are its
// defaults again.
void ExpectStylesReset(const std::string& log) {
  std::string lastSgr = LastSequence(log, "m");
  // "ESC[m" without parameters means the same as "ESC[0m", so both pass. A log with no colour
  // sequence at all yields "none" and fails.
  EXPECT_TRUE(lastSgr == "0" || lastSgr.empty()) << "last colour sequence: " << lastSgr;
  EXPECT_EQ(LastSequence(log, " q"), "0") << "the cursor shape was not reset";
}

Action AtQuestion(const std::string& question,
                  const std::function<void(TmuxTerminal&, const TempDir&)>& then) {
  // The captures are copies, because the action is stored in the table and runs long after the
  // arguments of this call are gone. A failed ASSERT leaves only the lambda: then is not called,
  // and the test body goes on to its own checks.
  return [question, then](TmuxTerminal& terminal, const TempDir& dir) {
    ASSERT_TRUE(terminal.WaitFor(question)) << terminal.Screen();
    then(terminal, dir);
  };
}

Action Keys(const std::vector<std::string>& keys) {
  return [keys](TmuxTerminal& terminal, const TempDir&) { terminal.Keys(keys); };
}

Action Signal(int signal) {
  return [signal](TmuxTerminal& terminal, const TempDir&) {
    pid_t pid = terminal.ProgramId();
    // kill takes 0 as the caller's own process group and -1 as every process it may signal, so a
    // missing process id must stop here.
    ASSERT_GT(pid, 0);
    kill(pid, signal);
  };
}

const std::vector<std::string> kJob = {"src.dat", "dst.dat", "0", "0"};
// The same name twice brings up the (S/N)? question; kJob asks (S/A)? only when dst.dat already
// exists.
const std::vector<std::string> kSameFile = {"src.dat", "src.dat", "0", "0"};
const char kSameFileQuestion[] = "(S/N)?";
const char kDestinationQuestion[] = "(S/A)?";

class TerminalEnding : public ::testing::TestWithParam<EndingCase> {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  }

  // Both tests call this before they start the program, since the style checks read this log. It
  // returns void because ASSERT_TRUE needs that.
  void Start(TmuxTerminal& terminal) {
    ASSERT_TRUE(terminal.UsePlainShellAndLog(dir / "terminal.log"));
  }

  // As a member it outlives the terminal, a local of the test body, so the folder is still there
  // while the terminal is torn down.
  TempDir dir;
};

TEST_P(TerminalEnding, LeavesTheTerminalAsItWas) {
  const EndingCase& c = GetParam();
  WriteFile(dir / "src.dat", PatternBytes(1000));
  // Written for all rows, though only Error7 names it, as source and destination at once.
  WriteFile(dir / "ZUPLAN.$$$", PatternBytes(1000));
  if (c.destinationExists) WriteFile(dir / "dst.dat", "old");
  TmuxTerminal terminal(dir.path());
  Start(terminal);
  terminal.StartProgram(ZUPLAN_BINARY, c.arguments);
  if (c.act) c.act(terminal, dir);
  EXPECT_EQ(terminal.WaitForExit(), c.exitCode) << terminal.Screen();
  // The log is asked for with the exit line in it, so that what the program sent last is judged
  // and not an earlier state.
  ExpectStylesReset(
      terminal.LogHolding(dir / "terminal.log", "EXIT=" + std::to_string(c.exitCode)));
  EXPECT_TRUE(terminal.TerminalIsCooked()) << terminal.Screen();
}

// The numbers in the rows depend on the 1000 bytes of src.dat: 1001 is one more than it holds. The
// folder "nowhere" is never made, and /dev/full refuses each write as if the disk were full.
// Ctrl-C ends with 255, unlike the signals sent by kill, which give 128 plus their number.
INSTANTIATE_TEST_SUITE_P(
    Endings, TerminalEnding,
    ::testing::Values(
        EndingCase{"Completion", kJob, false, nullptr, 0},
        EndingCase{"Help", {"/?"}, false, nullptr, 0},
        EndingCase{"AbortAtTheSameFileQuestion", kSameFile, false,
                   AtQuestion(kSameFileQuestion, Keys({"N"})), 1},
        EndingCase{"EscAtTheDestinationQuestion", kJob, true,
                   AtQuestion(kDestinationQuestion, Keys({"Escape"})), 1},
        EndingCase{"Error1", {"src.dat", "dst.dat", "x", "0"}, false, nullptr, 1},
        EndingCase{"Error2", {"none.dat", "dst.dat", "0", "0"}, false, nullptr, 2},
        EndingCase{"Error3", {"src.dat", "dst.dat", "0", "1001"}, false, nullptr, 3},
        EndingCase{"Error4", {"src.dat", "nowhere/dst.dat", "0", "0"}, false, nullptr, 4},
        EndingCase{"Error7",
                   {"ZUPLAN.$$$", "ZUPLAN.$$$", "0", "0"},
                   false,
                   AtQuestion(kSameFileQuestion, Keys({"S"})),
                   7},
        EndingCase{
            "RunTimeError101", {"src.dat", "/dev/full", "0", "0", "/P"}, false, nullptr, 101},
        EndingCase{"CtrlC", kJob, true, AtQuestion(kDestinationQuestion, Keys({"C-c"})), 255},
        EndingCase{"Sigterm", kJob, true, AtQuestion(kDestinationQuestion, Signal(SIGTERM)),
                   128 + SIGTERM},
        EndingCase{"Sighup", kJob, true, AtQuestion(kDestinationQuestion, Signal(SIGHUP)),
                   128 + SIGHUP},
        EndingCase{"Sigquit", kJob, true, AtQuestion(kDestinationQuestion, Signal(SIGQUIT)),
                   128 + SIGQUIT}),
    CaseName());

// A TEST_F on a parameterized fixture has no parameter, so GetParam must not be called here.
TEST_F(TerminalEnding, CtrlZSuspendsWithTheTerminalRestoredAndFgGoesOn) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  WriteFile(dir / "src.dat", PatternBytes(1000));
  WriteFile(dir / "dst.dat", "old");
  TmuxTerminal terminal(dir.path());
  Start(terminal);
  terminal.StartProgram(ZUPLAN_BINARY, kJob);
  ASSERT_TRUE(terminal.WaitFor(kDestinationQuestion)) << terminal.Screen();
  terminal.Keys({"C-z"});
  ASSERT_TRUE(terminal.WaitFor("Stopped")) << terminal.Screen();
  // Checked while the program is stopped; the same check after the exit judges what was sent since
  // fg.
  ExpectStylesReset(terminal.LogHolding(dir / "terminal.log", "Stopped"));
  EXPECT_TRUE(terminal.TerminalIsCooked()) << terminal.Screen();

  // fg tells how the job ended.
  terminal.RunCommand("fg");
  // Back at the question: the answer overwrites and the job completes.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  terminal.Type("S");
  EXPECT_EQ(terminal.WaitForExit(), 0) << terminal.Screen();
  EXPECT_EQ(ReadFile(dir / "dst.dat"), PatternBytes(1000));
  ExpectStylesReset(terminal.LogHolding(dir / "terminal.log", "EXIT=0"));
  EXPECT_TRUE(terminal.TerminalIsCooked()) << terminal.Screen();
}

}  // namespace
