// The row below the status line that tells how far a long copy has come:
// it advances while the copy runs, a key still aborts it, and neither a
// short copy nor any report shows it.
#include <unistd.h>

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>

#include "support/files.h"
#include "support/named_case.h"
#include "support/screen_text.h"
#include "support/tmux_terminal.h"

namespace {

constexpr int kOrdinaryColor = 39;  // the terminal's own foreground

std::string Command(const std::string& arguments) {
  return std::string("'") + ZUPLAN_BINARY + "' " + arguments;
}

// The row number where the screen holds `text`, 0 when it does not.
int RowHolding(const TmuxTerminal& terminal, const std::string& text) {
  for (int row = 1; row <= 25; ++row) {
    if (terminal.Row(row).find(text) != std::string::npos) return row;
  }
  return 0;
}

bool WaitForRowHolding(const TmuxTerminal& terminal, const std::string& text, int row) {
  for (int tries = 0; tries < 100; ++tries) {
    if (terminal.Row(row).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

class ProgressRow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    // Holes only: far more than can be copied while the test looks.
    WriteFile(dir_ / "huge.bin", "");
    if (::truncate((dir_ / "huge.bin").c_str(), 1LL << 40) != 0) {
      GTEST_SKIP() << "this file system takes no 1 TiB sparse file";
    }
  }

  TempDir dir_;
};

TEST_F(ProgressRow, AdvancesBelowTheStatusLineAndAKeyStillAborts) {
  TmuxTerminal terminal(dir_.path());
  terminal.RunCommand(Command("huge.bin /dev/null 0 0 -P"));
  ASSERT_TRUE(terminal.WaitFor("Grabando"));
  const int status = RowHolding(terminal, "Grabando");
  ASSERT_TRUE(WaitForRowHolding(terminal, " left", status + 1)) << terminal.Screen();
  const std::string first = terminal.Row(status + 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  const std::string second = terminal.Row(status + 1);
  EXPECT_NE(first, second) << "the row advances";
  for (const std::string& row : {first, second}) {
    EXPECT_NE(row.find(" of 1.0 TiB   "), std::string::npos) << row;
    EXPECT_NE(row.find(" %   "), std::string::npos) << row;
    EXPECT_NE(row.find("/s   "), std::string::npos) << row;
  }
  // Centred below the status line, in ordinary colour.
  EXPECT_EQ(second, Centered(second.substr(second.find_first_not_of(' '))));
  const int column = static_cast<int>(second.find_first_not_of(' ')) + 1;
  EXPECT_EQ(ForegroundAt(terminal.ScreenWithColors(), column, status + 1), kOrdinaryColor);

  terminal.Type("x");
  EXPECT_EQ(terminal.WaitForExit(), 1);
  ASSERT_TRUE(terminal.WaitFor("Abortado por el usuario."));
  const std::string screen = terminal.Screen();
  EXPECT_EQ(screen.find(" left"), std::string::npos) << screen;
  EXPECT_EQ(terminal.Row(5), Centered("Abortado por el usuario.")) << screen;
  EXPECT_TRUE(terminal.TerminalIsCooked());
}

TEST_F(ProgressRow, IsCutAtTheEdgeOfANarrowTerminal) {
  TmuxTerminal terminal(dir_.path(), 30, 25);
  terminal.RunCommand(Command("huge.bin /dev/null 0 0 -P"));
  ASSERT_TRUE(terminal.WaitFor("Grabando"));
  const int status = RowHolding(terminal, "Grabando");
  ASSERT_TRUE(WaitForRowHolding(terminal, " of 1.0 TiB", status + 1)) << terminal.Screen();
  const std::string row = terminal.Row(status + 1);
  // Longer than 30 columns, so centred in them it starts at the first.
  EXPECT_EQ(row.find_first_not_of(' '), 0u) << row;
  EXPECT_LE(row.size(), 30u) << row;
  EXPECT_GE(row.size(), 28u) << row;
  EXPECT_EQ(terminal.Row(status + 2), "") << "nothing wraps";
  terminal.Type("x");
  EXPECT_EQ(terminal.WaitForExit(), 1);
}

TEST_F(ProgressRow, AShortCopyNeverShowsIt) {
  TmuxTerminal terminal(dir_.path());
  WriteFile(dir_ / "small.bin", PatternBytes(3 << 20));
  const std::string log = dir_ / "terminal.log";
  ASSERT_TRUE(terminal.UsePlainShellAndLog(log));
  terminal.RunCommand(Command("small.bin part.bin 0 0"));
  EXPECT_EQ(terminal.WaitForExit(), 0);
  const std::string bytes = terminal.LogHolding(log, "EXIT=0");
  ASSERT_NE(bytes.find("Se han copiado 3145728 bytes."), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find(" left"), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find(" of "), std::string::npos) << bytes;
}

// SIGUSR1 asks the copy for a line of progress on standard error: none
// where that is the terminal drawn on, whose row shows it already; in the
// file standard error goes to; among the lines of a terminal that cannot be
// drawn on.
struct AskedCase : NamedCase {
  std::string term;
  std::string redirection;
  bool lineInTheFile;
  bool lineOnTheTerminal;
};

class ProgressAsked : public ProgressRow, public ::testing::WithParamInterface<AskedCase> {};

TEST_P(ProgressAsked, IsToldWhereNoRowShowsIt) {
  const AskedCase& c = GetParam();
  TmuxTerminal terminal(dir_.path());
  const std::string log = dir_ / "terminal.log";
  ASSERT_TRUE(terminal.UsePlainShellAndLog(log));
  terminal.RunCommand("TERM=" + c.term + " sh -c 'echo $$ > zuplan.pid; exec \"$0\" \"$@\"' " +
                      Command("huge.bin /dev/null 0 0 -P") + c.redirection);
  ASSERT_TRUE(terminal.WaitFor("Grabando")) << terminal.Screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  const pid_t pid = std::atoi(ReadFile(dir_ / "zuplan.pid").c_str());
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGUSR1), 0);
  const std::regex line(
      "[0-9.]+ (B|KiB|MiB|GiB) of 1\\.0 TiB   [0-9]+ %   [0-9.]+ "
      "(B|KiB|MiB|GiB)/s   (-:--|[0-9:]+) left");
  if (c.lineOnTheTerminal) {
    ASSERT_TRUE(terminal.WaitFor(" of 1.0 TiB")) << terminal.Screen();
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  terminal.Type("x");
  EXPECT_EQ(terminal.WaitForExit(), 1) << terminal.Screen();
  const std::string bytes = terminal.LogHolding(log, "EXIT=1");
  EXPECT_EQ(
      bytes.find("left\n") == std::string::npos && bytes.find("left\r\n") == std::string::npos,
      !c.lineOnTheTerminal)
      << bytes;
  int linesShown = 0;
  for (int row = 1; row <= 25; ++row) linesShown += std::regex_match(terminal.Row(row), line);
  EXPECT_EQ(linesShown, c.lineOnTheTerminal ? 1 : 0) << terminal.Screen();
  std::string told = ReadFile(dir_ / "err.txt");
  // The abort's own line comes last, wherever standard error goes.
  const std::string aborted =
      "zuplan: aborted by the user: /dev/null holds the first 0 bytes of the piece\n";
  EXPECT_EQ(told.ends_with(aborted), !c.redirection.empty()) << told;
  if (told.ends_with(aborted)) told.resize(told.size() - aborted.size());
  EXPECT_EQ(std::regex_match(told, std::regex("[^\\n]+\\n")) &&
                std::regex_match(told.substr(0, told.size() - 1), line),
            c.lineInTheFile)
      << told;
  EXPECT_TRUE(terminal.TerminalIsCooked());
}

INSTANTIATE_TEST_SUITE_P(
    StandardError, ProgressAsked,
    ::testing::Values(AskedCase{{"TheTerminalDrawnOn"}, "tmux-256color", "", false, false},
                      AskedCase{{"AFile"}, "tmux-256color", " 2> err.txt", true, false},
                      AskedCase{{"ATerminalPrintedOn"}, "dumb", "", false, true}),
    CaseName());

}  // namespace
