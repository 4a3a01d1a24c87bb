// --help and --version at a terminal: plain lines in the shell's flow, and
// not one byte of terminal control.
#include <gtest/gtest.h>

#include <string>

#include "support/files.h"
#include "support/tmux_terminal.h"

namespace {

TEST(InformationSwitches, HelpAndVersionLeaveTheTerminalAsItWas) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  TmuxTerminal terminal(dir.path());
  ASSERT_TRUE(terminal.UsePlainShellAndLog(dir / "terminal.log"));
  terminal.StartProgram(ZUPLAN_BINARY, {"--version"});
  ASSERT_EQ(terminal.WaitForExit(), 0) << terminal.Screen();
  // Through a pipe, as a user reads a long help.
  terminal.Type(std::string("'") + ZUPLAN_BINARY + "' --help | head -n 3; echo HELP-$((6*7))");
  terminal.Keys({"Enter"});
  ASSERT_TRUE(terminal.WaitFor("HELP-42")) << terminal.Screen();
  std::string screen = terminal.Screen();
  // The shell's own lines stay: nothing was cleared.
  EXPECT_NE(screen.find("READY-42"), std::string::npos) << screen;
  EXPECT_NE(screen.find("zuplan " ZUPLAN_PROJECT_VERSION "\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Para ejecutar este programa, simplemente teclea:\n\n"
                        "ZUPLAN [ORIGEN DESTINO POS_ORIGEN CUANTO [BYTE_CODIF]]"),
            std::string::npos)
      << screen;
  std::string log = terminal.LogHolding(dir / "terminal.log", "HELP-42");
  EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
  EXPECT_TRUE(terminal.TerminalIsCooked());
}

}  // namespace
