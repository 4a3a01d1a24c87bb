// The terminal's own state across the run: on a terminal narrower than the
// program's 80 columns lines are cut, never wrapped or scrolled out of step
// with what the program drew; a stop and resume gives back the cursor shape
// of the field being edited; at the end wrapping is on again.
#include <gtest/gtest.h>

#include <string>

#include "support/files.h"
#include "support/tmux_terminal.h"

namespace {

TEST(TerminalState, NarrowTerminalCutsLinesAndWrapsAgainAfterwards) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  WriteFile(dir / "a.dat", PatternBytes(100));
  TmuxTerminal terminal(dir.path(), 60, 25);
  ASSERT_TRUE(terminal.UsePlainShellAndLog(dir / "terminal.log"));
  terminal.StartProgram(ZUPLAN_BINARY, {"a.dat", "a.dat", "0", "10"});
  // The question is 68 characters: its end is cut at column 60, not wrapped.
  ASSERT_TRUE(terminal.WaitFor("mismo que el destino")) << terminal.Screen();
  EXPECT_EQ(terminal.Row(2).find("Zuplanero - v 1.8"), 27u) << terminal.Screen();
  EXPECT_EQ(terminal.Row(9), "") << terminal.Screen();
  terminal.Keys({"N"});
  EXPECT_EQ(terminal.WaitForExit(), 1) << terminal.Screen();
  EXPECT_EQ(terminal.Row(5).find("Abortado por el usuario."), 28u) << terminal.Screen();
  std::string log = terminal.LogHolding(dir / "terminal.log", "EXIT=1");
  const size_t lastOff = log.rfind("\x1b[?7l"), lastOn = log.rfind("\x1b[?7h");
  ASSERT_NE(lastOff, std::string::npos) << "wrapping was never turned off";
  ASSERT_NE(lastOn, std::string::npos) << "wrapping was not turned on again";
  EXPECT_LT(lastOff, lastOn) << "wrapping was not turned on again";
  EXPECT_TRUE(terminal.TerminalIsCooked());
}

TEST(TerminalState, ResumedFieldGetsItsCursorShapeBack) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  TmuxTerminal terminal(dir.path());
  ASSERT_TRUE(terminal.UsePlainShellAndLog(dir / "terminal.log"));
  terminal.StartProgram(ZUPLAN_BINARY, {});
  ASSERT_TRUE(terminal.WaitFor("Nombre del fichero origen:")) << terminal.Screen();
  terminal.Keys({"IC"});  // overwrite mode: the block cursor
  terminal.Type("ab");
  ASSERT_TRUE(terminal.WaitFor("origen: ab")) << terminal.Screen();
  terminal.Keys({"C-z"});
  ASSERT_TRUE(terminal.WaitFor("Stopped")) << terminal.Screen();
  // The shell went on with the rest of the command line at the stop; the
  // program's exit code now comes from fg.
  terminal.Type("fg; echo FG-$?");
  terminal.Keys({"Enter"});
  ASSERT_TRUE(terminal.WaitFor("origen: ab")) << terminal.Screen();
  terminal.Keys({"Escape"});
  EXPECT_TRUE(terminal.WaitFor("FG-1")) << terminal.Screen();
  std::string log = terminal.LogHolding(dir / "terminal.log", "FG-1");
  // After the stop's reset and before the end's, the block is sent again.
  size_t stop = log.find("\x1b[0 q");
  ASSERT_NE(stop, std::string::npos) << "the stop did not reset the cursor shape";
  size_t end = log.rfind("\x1b[0 q");
  size_t block = log.find("\x1b[1 q", stop);
  EXPECT_TRUE(block != std::string::npos && block < end) << "no block cursor after the resume";
}

}  // namespace
