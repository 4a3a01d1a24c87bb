// The terminal's key mode (no line editing, no echo) is entered only when a
// key is needed: never for the help, never while a job that asks nothing
// draws its screen. A pager that reads the help and sets its own modes
// keeps them, and the shell gets its own back every time.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "support/files.h"
#include "support/terminal_modes.h"
#include "support/tmux_terminal.h"

namespace {

std::string Command(const std::string& arguments) {
  return std::string("'") + ZUPLAN_BINARY + "' " + arguments;
}

// The count the shell printed as "CHANGED-n-RUNS"; -1 after the timeout. The
// typed command line holds "CHANGED-$changed", which has no digit.
int WaitForChanged(const TmuxTerminal& terminal) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    std::string screen = terminal.Screen();
    size_t at = screen.rfind("CHANGED-");
    if (at != std::string::npos && at + 8 < screen.size() && std::isdigit(screen[at + 8])) {
      return std::atoi(screen.c_str() + at + 8);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return -1;
}

class KeyMode : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    terminal = std::make_unique<TmuxTerminal>(dir.path());
    ASSERT_TRUE(terminal->UsePlainShellAndLog(dir / "terminal.log"));
  }

  TempDir dir;
  std::unique_ptr<TmuxTerminal> terminal;
};

// A help of 3,000 lines keeps the program drawing long enough for the test
// to look at the modes many times over.
TEST_F(KeyMode, HelpIsShownWithoutIt) {
  const std::string program = CopyProgram(ZUPLAN_BINARY, dir.path());
  std::string help = "[1 Ayuda]\r\n";
  for (int line = 1; line <= 3000; ++line) help += "help line " + std::to_string(line) + "\r\n";
  WriteFile(dir / "zuplan.LNG", help + ";\r\n");
  ModeWatch watch(terminal->DevicePath());
  terminal->StartProgram(program, {"/?"});
  ASSERT_EQ(terminal->WaitForExit(), 0) << terminal->Screen();
  watch.Stop();
  EXPECT_TRUE(terminal->WaitFor("help line 3000")) << terminal->Screen();
  EXPECT_GT(watch.Looks(), 1000);
  EXPECT_EQ(watch.LooksInKeyMode(), 0) << "of " << watch.Looks() << " looks";
}

TEST_F(KeyMode, HelpIntoAPagerLeavesTheShellsModesEveryTime) {
  if (std::system("command -v less >/dev/null 2>&1") != 0) GTEST_SKIP() << "less is not installed";
  // less saves the modes it finds, sets its own and puts the saved ones
  // back; it quits at once when the text fits on the screen (-F) and leaves
  // it there (-X).
  terminal->Type("before=$(stty -g); changed=0; for i in $(seq 24); do " + Command("/?") +
                 " | less -F -X; [ \"$(stty -g)\" = \"$before\" ] || "
                 "{ changed=$((changed+1)); stty \"$before\"; }; done; echo CHANGED-$changed-RUNS");
  terminal->Keys({"Enter"});
  EXPECT_EQ(WaitForChanged(*terminal), 0) << terminal->Screen();
  // What less showed is the help, written to standard output.
  EXPECT_TRUE(terminal->WaitFor("O simplemente")) << terminal->Screen();
  EXPECT_TRUE(terminal->TerminalIsCooked());
}

TEST_F(KeyMode, JobThatCopiesNothingNeverEntersIt) {
  WriteFile(dir / "a.dat", PatternBytes(1000));
  ModeWatch watch(terminal->DevicePath());
  terminal->StartProgram(ZUPLAN_BINARY, {"a.dat", "part.dat", "1000", "0", "/P"});
  ASSERT_EQ(terminal->WaitForExit(), 0) << terminal->Screen();
  watch.Stop();
  EXPECT_TRUE(FileExists(dir / "part.dat"));
  EXPECT_GT(watch.Looks(), 100);
  EXPECT_EQ(watch.LooksInKeyMode(), 0) << "of " << watch.Looks() << " looks";
}

// The terminal holds the output back (Ctrl-S): the program waits in its
// first write, the title, before it has opened a file. The terminal is not
// in the key mode then, which would also let the output go on.
TEST_F(KeyMode, JobThatAsksNothingDrawsWithoutIt) {
  const std::string source = PatternBytes(100000);
  WriteFile(dir / "a.dat", source);
  terminal->Keys({"C-s"});
  terminal->StartProgram(ZUPLAN_BINARY, {"a.dat", "part.dat", "0", "0", "/P"});
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  EXPECT_FALSE(FileExists(dir / "part.dat")) << "the output was not held back";
  EXPECT_FALSE(TerminalInKeyMode(terminal->DevicePath()));
  terminal->Keys({"C-q"});
  ASSERT_EQ(terminal->WaitForExit(), 0) << terminal->Screen();
  EXPECT_EQ(ReadFile(dir / "part.dat"), source);
  EXPECT_TRUE(terminal->TerminalIsCooked());
}

}  // namespace
