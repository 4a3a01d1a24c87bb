/*
 * Runs a copy of the program with a language file holding raw escape bytes and checks that help
 * prints them visibly.
 */
#include <gtest/gtest.h>

#include "support/files.h"
#include "support/tmux_terminal.h"

TEST(HelpScreen, EscapeByteInTheLanguageFileShowsAsAGlyph) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  std::string program = CopyProgram(ZUPLAN_BINARY, dir.path());
  // Raw, the bytes would clear the screen and colour the rest red.
  WriteFile(dir / "zuplan.LNG", "[1]\r\n\x1B[2J\x1B[31mred\r\n;\r\n");
  TmuxTerminal terminal(dir.path());
  terminal.StartProgram(program, {"/?"});
  EXPECT_EQ(terminal.WaitForExit(), 0);
  EXPECT_EQ(terminal.Row(5), "←[2J←[31mred") << terminal.Screen();
  // Had the terminal obeyed the bytes, the coloured capture would carry this red sequence.
  EXPECT_EQ(terminal.ScreenWithColors().find("\x1B[31m"), std::string::npos);
}
