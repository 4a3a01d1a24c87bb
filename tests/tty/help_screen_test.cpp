#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/files.h"
#include "support/tmux_terminal.h"

TEST(HelpScreen, EscapeByteInTheLanguageFileShowsAsAGlyph) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  std::filesystem::copy_file(ZUPLAN_BINARY, dir / "zuplan");
  chmod((dir / "zuplan").c_str(), 0755);
  // Raw, the bytes would clear the screen and colour the rest red.
  WriteFile(dir / "zuplan.LNG", "[1]\r\n\x1B[2J\x1B[31mred\r\n;\r\n");
  TmuxTerminal terminal(dir.path());
  terminal.RunCommand("./zuplan /?");
  EXPECT_EQ(terminal.WaitForExit(), 0);
  EXPECT_EQ(terminal.Row(5), "←[2J←[31mred") << terminal.Screen();
  EXPECT_EQ(terminal.ScreenWithColors().find("\x1B[31m"), std::string::npos);
}
