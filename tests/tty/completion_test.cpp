// The bash completion in an interactive shell, where readline inserts and
// quotes what it offers: a file name with a blank is completed whole, as
// for ls, with the shell alone and with bash-completion loaded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/files.h"
#include "support/tmux_terminal.h"

namespace {

const char* const kBashCompletion = "/usr/share/bash-completion/bash_completion";

class Completion : public ::testing::TestWithParam<bool> {};

TEST_P(Completion, ANameWithABlankIsCompletedWhole) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  bool withBashCompletion = GetParam();
  if (withBashCompletion && access(kBashCompletion, R_OK) != 0) {
    GTEST_SKIP() << "bash-completion is not installed";
  }
  TempDir dir;
  WriteFile(dir / "with space.bin", "");
  WriteFile(dir / "big.dat", "");
  TmuxTerminal terminal(dir.path());
  std::string setup = withBashCompletion ? std::string("source ") + kBashCompletion + "; " : "";
  terminal.RunCommand(setup + "source " + ZUPLAN_COMPLETION);
  ASSERT_EQ(terminal.WaitForExit(), 0) << terminal.Screen();
  terminal.Keys({"C-l"});

  terminal.Type("zuplan wi");
  terminal.Keys({"Tab"});
  EXPECT_TRUE(terminal.WaitFor("$ zuplan with\\ space.bin")) << terminal.Screen();
  terminal.Keys({"C-u"});
  // Typed with its blank quoted, the second name too.
  terminal.Type("zuplan big.dat with\\ s");
  terminal.Keys({"Tab"});
  EXPECT_TRUE(terminal.WaitFor("$ zuplan big.dat with\\ space.bin")) << terminal.Screen();
  terminal.Keys({"C-u"});
  terminal.Type("zuplan 'with s");
  terminal.Keys({"Tab"});
  EXPECT_TRUE(terminal.WaitFor("$ zuplan 'with space.bin'")) << terminal.Screen();
  terminal.Keys({"C-u"});
}

INSTANTIATE_TEST_SUITE_P(Shell, Completion, ::testing::Values(false, true), [](const auto& test) {
  return std::string(test.param ? "WithBashCompletion" : "Alone");
});

}  // namespace
