// Who gives the keys: standard input. A terminal there is typed on and drawn
// on live; a pipe there is a script, even with a terminal at hand, and the
// final screen goes to standard output as text. With a terminal on standard
// input and standard output sent elsewhere, the screen is drawn live and
// written there as well.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/files.h"
#include "support/screen_text.h"
#include "support/tmux_terminal.h"

namespace {

std::string Command(const std::string& arguments) {
  return std::string("'") + ZUPLAN_BINARY + "' " + arguments;
}

std::string CompletionRow(int count) {
  return std::string(27, ' ') + "Se han copiado " + std::to_string(count) + " bytes.";
}

class StandardStreams : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    WriteFile(dir / "a.dat", source);
    terminal = std::make_unique<TmuxTerminal>(dir.path());
  }

  TempDir dir;
  const std::string source = PatternBytes(1000);
  std::unique_ptr<TmuxTerminal> terminal;
};

// With a terminal at hand, the keyboard is not waited for: the answer is
// the pipe's.
TEST_F(StandardStreams, PipedAnswerAtATerminalIsTheScripts) {
  terminal->RunCommand("printf 'S\\n' | " + Command("a.dat a.dat 2 0"));
  ASSERT_EQ(terminal->WaitForExit(5000), 0) << terminal->Screen();
  EXPECT_EQ(ReadFile(dir / "a.dat"), source.substr(2));
  // Printed as text lines, where the command line left the cursor.
  EXPECT_TRUE(terminal->WaitFor(CompletionRow(998))) << terminal->Screen();
  EXPECT_TRUE(terminal->TerminalIsCooked());
}

TEST_F(StandardStreams, PipedDialogueAtATerminalIsTheScripts) {
  terminal->RunCommand("printf 'a.dat\\npart.dat\\n10\\n20\\n\\n' | " + Command(""));
  ASSERT_EQ(terminal->WaitForExit(5000), 0) << terminal->Screen();
  EXPECT_EQ(ReadFile(dir / "part.dat"), source.substr(10, 20));
  EXPECT_TRUE(terminal->TerminalIsCooked());
}

TEST_F(StandardStreams, OutputIntoAFileGetsTheFinalScreenAsWell) {
  terminal->RunCommand(Command("a.dat part.dat 0 100 > out.txt"));
  ASSERT_EQ(terminal->WaitForExit(), 0) << terminal->Screen();
  EXPECT_EQ(terminal->Row(5), CompletionRow(100)) << terminal->Screen();
  const std::string out = ReadFile(dir / "out.txt");
  EXPECT_NE(ScreenRow(out, 2).find("Zuplanero - v " ZUPLAN_PROJECT_VERSION), std::string::npos)
      << out;
  EXPECT_EQ(ScreenRow(out, 5), CompletionRow(100)) << out;
  EXPECT_EQ(ReadFile(dir / "part.dat"), source.substr(0, 100));
  EXPECT_TRUE(terminal->TerminalIsCooked());
}

TEST_F(StandardStreams, TypedAnswerWhileOutputGoesIntoAPipe) {
  terminal->Type(Command("a.dat a.dat 0 10") + " | cat > out.txt; echo EXIT=${PIPESTATUS[0]}");
  terminal->Keys({"Enter"});
  ASSERT_TRUE(terminal->WaitFor("(S/N)?")) << terminal->Screen();
  terminal->Keys({"S"});
  ASSERT_EQ(terminal->WaitForExit(), 0) << terminal->Screen();
  EXPECT_EQ(ReadFile(dir / "a.dat"), source.substr(0, 10));
  EXPECT_EQ(ScreenRow(ReadFile(dir / "out.txt"), 5), CompletionRow(10));
  EXPECT_TRUE(terminal->TerminalIsCooked());
}

// The final screen would go to standard error, which is the terminal drawn
// on: it is not shown a second time.
TEST_F(StandardStreams, DestinationOnStandardOutputGetsThePieceAlone) {
  terminal->RunCommand(Command("a.dat /dev/stdout 0 100 /P > part.bin"));
  ASSERT_EQ(terminal->WaitForExit(), 0) << terminal->Screen();
  EXPECT_EQ(ReadFile(dir / "part.bin"), source.substr(0, 100));
  EXPECT_EQ(terminal->Row(5), CompletionRow(100)) << terminal->Screen();
  std::string screen = terminal->Screen();
  EXPECT_EQ(screen.find("Zuplanero"), screen.rfind("Zuplanero")) << screen;
}

}  // namespace
