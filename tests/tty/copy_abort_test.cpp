#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/files.h"
#include "support/tmux_terminal.h"

namespace {

// huge.bin in `dir`: holes only, far more than can be copied while a test
// waits; false where the file system takes no such file.
bool MakeHugeSource(const TempDir& dir) {
  const std::string source = dir / "huge.bin";
  WriteFile(source, "");
  return ::truncate(source.c_str(), 1LL << 40) == 0;
}

}  // namespace

// A key typed on the terminal while a long copy runs stops it between two
// blocks, though the copy no longer asks the terminal at every block.
TEST(CopyAbort, AKeyTypedDuringALongCopyStopsIt) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  if (!MakeHugeSource(dir)) GTEST_SKIP() << "this file system takes no 1 TiB sparse file";
  TmuxTerminal terminal(dir.path());
  terminal.StartProgram(ZUPLAN_BINARY, {"huge.bin", "/dev/null", "0", "0", "-P"});
  ASSERT_TRUE(terminal.WaitFor("Grabando"));
  terminal.Type("x");
  EXPECT_EQ(terminal.WaitForExit(), 1);
  EXPECT_TRUE(terminal.WaitFor("Abortado por el usuario."));
  EXPECT_TRUE(terminal.TerminalIsCooked());
}

// The key that stops the copy is taken whole, a cursor key's sequence with
// it, also when its bytes come a few milliseconds apart: none of it is left
// for the shell, which would take it as typed (a shell without a line
// editor runs the line it is part of).
TEST(CopyAbort, ACursorKeyThatStopsItIsTakenWhole) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  if (!MakeHugeSource(dir)) GTEST_SKIP() << "this file system takes no 1 TiB sparse file";
  TmuxTerminal terminal(dir.path());
  ASSERT_TRUE(terminal.UsePlainShellAndLog(dir / "terminal.log"));
  const std::vector<std::vector<std::string>> keys = {
      {"\x1b[1;5D"}, {"\x1b", "[1;", "5D"}, {"\x1bO", "D"}, {"\x1b[", "3", "~"}};
  for (size_t i = 0; i < keys.size(); ++i) {
    terminal.StartProgram(ZUPLAN_BINARY, {"huge.bin", "/dev/null", "0", "0", "-P"});
    ASSERT_TRUE(terminal.WaitFor("Grabando")) << terminal.Screen();
    terminal.SendBytesInPieces(keys[i], 5);
    ASSERT_EQ(terminal.WaitForExit(), 1) << terminal.Screen();
    // Whatever the shell got before the command line makes it fail.
    terminal.RunCommand("echo CLEAN-" + std::to_string(i) + "-$((6*7))");
    const std::string shown = "CLEAN-" + std::to_string(i) + "-42";
    EXPECT_TRUE(terminal.WaitFor(shown)) << "key " << i << "\n" << terminal.Screen();
  }
  EXPECT_TRUE(terminal.TerminalIsCooked());
}
