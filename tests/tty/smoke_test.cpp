/*
 * Checks the tmux harness by itself, without the program: `true` must exit 0 and leave the
 * terminal cooked.
 */
#include <gtest/gtest.h>

#include "support/files.h"
#include "support/tmux_terminal.h"

TEST(TerminalHarness, RunsAShellAndSeesItsModes) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  TmuxTerminal terminal(dir.path());
  terminal.RunCommand("true");
  EXPECT_EQ(terminal.WaitForExit(), 0);
  EXPECT_TRUE(terminal.TerminalIsCooked());
}
