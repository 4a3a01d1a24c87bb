#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "support/files.h"
#include "support/tmux_terminal.h"

// A key typed on the terminal while a long copy runs stops it between two
// blocks, though the copy no longer asks the terminal at every block.
TEST(CopyAbort, AKeyTypedDuringALongCopyStopsIt) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  // Holes only: far more than can be copied while the test waits.
  const std::string source = dir / "huge.bin";
  WriteFile(source, "");
  if (::truncate(source.c_str(), 1LL << 40) != 0) {
    GTEST_SKIP() << "this file system takes no 1 TiB sparse file";
  }
  TmuxTerminal terminal(dir.path());
  terminal.StartProgram(ZUPLAN_BINARY, {"huge.bin", "/dev/null", "0", "0", "-P"});
  ASSERT_TRUE(terminal.WaitFor("Grabando"));
  terminal.Type("x");
  EXPECT_EQ(terminal.WaitForExit(), 1);
  EXPECT_TRUE(terminal.WaitFor("Abortado por el usuario."));
  EXPECT_TRUE(terminal.TerminalIsCooked());
}
