// The console as the next program on it finds it: the shell that started
// zuplan.exe gets back the input mode it had (its line editing and echo).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/files.h"
#include "support/tmux_terminal.h"

namespace {

TEST(WindowsConsoleAfterTheProgram, HasTheInputModeItHadBefore) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  // Where cmd finds them: in its current folder.
  std::filesystem::copy_file(ZUPLAN_WINDOWS_EXE, dir / "zuplan.exe");
  std::filesystem::copy_file(ZUPLAN_CONSOLE_INPUT_MODE_EXE, dir / "inputmode.exe");
  TmuxTerminal terminal(dir.path());
  // One console for the three programs, run one after another.
  terminal.RunCommand(
      std::string("WINEPREFIX='") + ZUPLAN_WINE_PREFIX +
      "' WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= LC_ALL=C.UTF-8 wine cmd /c "
      "'inputmode.exe > before.txt & zuplan.exe /? & inputmode.exe > after.txt'");
  ASSERT_EQ(terminal.WaitForExit(30000), 0) << terminal.Screen();
  const std::string before = ReadFile(dir / "before.txt");
  ASSERT_FALSE(before.empty()) << terminal.Screen();
  EXPECT_EQ(ReadFile(dir / "after.txt"), before);
}

}  // namespace
