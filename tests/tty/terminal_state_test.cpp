// The terminal's own state across the run: on a terminal narrower than the
// program's 80 columns each row is cut at the terminal's last column, never
// wrapped or scrolled out of step with what the program drew; a terminal
// that changes its size is repainted to it; a stop and resume gives back
// the cursor shape of the field being edited; at the end wrapping is on
// again.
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
  EXPECT_EQ(terminal.Row(2).find("Zuplanero - v " ZUPLAN_PROJECT_VERSION), 27u)
      << terminal.Screen();
  EXPECT_EQ(terminal.Row(8), "El fichero origen es el mismo que el destino. ¿Sobreescribir")
      << terminal.Screen();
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

// Narrowed, the terminal itself folds the rows longer than its width onto
// the next, so that what the program drew no longer stands where it drew
// it; widened, it shows nothing of what it cut. The program draws again.
TEST(TerminalState, ResizedTerminalIsRepaintedAndTheFieldEchoesInPlace) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  TmuxTerminal terminal(dir.path());
  terminal.StartProgram(ZUPLAN_BINARY, {});
  const std::string prompt = "Nombre del fichero origen: ";
  ASSERT_TRUE(terminal.WaitFor("Nombre del fichero origen:")) << terminal.Screen();
  const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  terminal.Type(letters);
  ASSERT_TRUE(RowBecomes(terminal, 5, prompt + letters));

  terminal.Resize(40, 25);
  ASSERT_TRUE(RowBecomes(terminal, 5, prompt + letters.substr(0, 13)));
  EXPECT_EQ(terminal.Row(6), "") << terminal.Screen();
  EXPECT_EQ(terminal.Row(2), std::string(27, ' ') + "Zuplanero - v") << terminal.Screen();
  // The field's end lies beyond the edge; after 20 Backspaces it is back in
  // sight, and what is typed lands after it.
  for (int i = 0; i < 20; ++i) terminal.Keys({"BSpace"});
  terminal.Type("0123");
  ASSERT_TRUE(RowBecomes(terminal, 5, prompt + "abcdef0123"));

  terminal.Resize(80, 25);
  terminal.Type("XYZ");
  ASSERT_TRUE(RowBecomes(terminal, 5, prompt + "abcdef0123XYZ"));
  EXPECT_TRUE(terminal.WaitFor("Zuplanero - v " ZUPLAN_PROJECT_VERSION " - POSIX", 5000))
      << terminal.Screen();
  EXPECT_EQ(terminal.Row(2).find("Zuplanero - v " ZUPLAN_PROJECT_VERSION " - POSIX"), 27u)
      << terminal.Screen();
  for (int row : {1, 3, 4, 6, 7}) EXPECT_EQ(terminal.Row(row), "") << terminal.Screen();
  terminal.Keys({"Escape"});
  EXPECT_EQ(terminal.WaitForExit(), 1) << terminal.Screen();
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

TEST(TerminalState, ErrorLineComesOnceTheTerminalIsGivenBack) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  TmuxTerminal terminal(dir.path());
  ASSERT_TRUE(terminal.UsePlainShellAndLog(dir / "terminal.log"));
  terminal.StartProgram(ZUPLAN_BINARY, {"nosuch.dat", "b.dat", "0", "0"});
  const std::string line = "zuplan: nosuch.dat: No such file or directory";
  // Below the report, which stays as it was, from the first column.
  ASSERT_TRUE(RowBecomes(terminal, 7, line));
  EXPECT_EQ(terminal.Row(6), std::string(22, ' ') + "Error abriendo el fichero de origen")
      << terminal.Screen();
  ASSERT_EQ(terminal.WaitForExit(), 2) << terminal.Screen();
  // Every sequence of the program, its reset included, came before the
  // line: the shell's answer follows it at once. The log trails the screen,
  // by as long as its writer is kept waiting: it is given the exit's time.
  const std::string lineThenExit = line + "\r\nEXIT=2";
  std::string log = terminal.LogHolding(dir / "terminal.log", lineThenExit, 20000);
  const size_t at = log.find(line);
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_EQ(log.find('\x1b', at), std::string::npos) << log.substr(at);
  EXPECT_NE(log.find(lineThenExit), std::string::npos) << log.substr(at);
  EXPECT_TRUE(terminal.TerminalIsCooked());
}

}  // namespace
