// Ctrl-\ is a key like any other while the program reads keys: the
// terminal's quit character is off in the program's modes, the key and the
// line mode alike, and back with the terminal's own modes once it ends. A
// field and a question pass over it; a copy stops at it, as at any key.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "support/files.h"
#include "support/terminal_modes.h"
#include "support/tmux_terminal.h"

namespace {

const std::string kCtrlBackslash = "\x1c";
const std::string kSourcePrompt = "Nombre del fichero origen: ";

// Waits until the screen holds `text` below `above`; false after 10 s.
bool WaitForBelow(const TmuxTerminal& terminal, const std::string& above, const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string screen = terminal.Screen();
    const size_t at = screen.find(above);
    if (at != std::string::npos && screen.find(text, at + above.size()) != std::string::npos) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

class QuitKey : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    terminal = std::make_unique<TmuxTerminal>(dir.path());
    // A shell that keeps no modes of its own: the modes seen are the
    // program's while it runs, and what it left once it ended.
    ASSERT_TRUE(terminal->UsePlainShellAndLog(dir / "terminal.log"));
    device = terminal->DevicePath();
    quitBefore = QuitCharacter(device);
    ASSERT_EQ(quitBefore, '\x1c') << "the terminal's quit character is not Ctrl-\\";
  }

  // Ctrl-\ while the program waits for a key: it goes on waiting.
  void PressCtrlBackslashAndGoOn() {
    EXPECT_TRUE(QuitCharacterOff(device));
    terminal->SendBytes(kCtrlBackslash);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const pid_t pid = terminal->ProgramId();
    ASSERT_GT(pid, 0);
    EXPECT_EQ(kill(pid, 0), 0) << "the program ended\n" << terminal->Screen();
  }

  // Once the program has ended: the terminal's modes as they were.
  void ExpectTheTerminalsModesBack() {
    EXPECT_EQ(QuitCharacter(device), quitBefore);
    EXPECT_TRUE(terminal->TerminalIsCooked());
  }

  TempDir dir;
  std::unique_ptr<TmuxTerminal> terminal;
  std::string device;
  int quitBefore = -1;
};

TEST_F(QuitKey, IsPassedOverInAField) {
  terminal->StartProgram(ZUPLAN_BINARY, {});
  ASSERT_TRUE(terminal->WaitFor("Nombre del fichero origen:")) << terminal->Screen();
  terminal->Type("big");
  ASSERT_TRUE(RowBecomes(*terminal, 5, kSourcePrompt + "big"));
  PressCtrlBackslashAndGoOn();
  terminal->Type(".dat");
  EXPECT_TRUE(RowBecomes(*terminal, 5, kSourcePrompt + "big.dat"));
  terminal->Keys({"Escape"});
  EXPECT_EQ(terminal->WaitForExit(), 1) << terminal->Screen();
  EXPECT_TRUE(terminal->WaitFor("Abortado por el usuario.")) << terminal->Screen();
  ExpectTheTerminalsModesBack();
}

// The terminal shows the ^\ in the line it edits: the field cannot take
// the line as shown, and asks again.
TEST_F(QuitKey, InATypedLineHasTheLineAskedAgain) {
  WriteFile(dir / "big.dat", PatternBytes(100));
  terminal->StartProgram("/usr/bin/env", {"TERM=dumb", ZUPLAN_BINARY});
  ASSERT_TRUE(terminal->WaitFor("Nombre del fichero origen:")) << terminal->Screen();
  terminal->Type("big");
  PressCtrlBackslashAndGoOn();
  terminal->Type(".dat");
  terminal->Keys({"Enter"});
  EXPECT_TRUE(WaitForBelow(*terminal, kSourcePrompt + "big^\\.dat", "Nombre del fichero origen:"))
      << terminal->Screen();
  terminal->Type("big.dat");
  terminal->Keys({"Enter"});
  EXPECT_TRUE(terminal->WaitFor("Fichero de destino")) << terminal->Screen();
  terminal->Keys({"C-c"});
  EXPECT_EQ(terminal->WaitForExit(), 255) << terminal->Screen();
  ExpectTheTerminalsModesBack();
}

TEST_F(QuitKey, IsPassedOverAtAQuestion) {
  const std::string bytes = PatternBytes(1000);
  WriteFile(dir / "f", bytes);
  terminal->StartProgram(ZUPLAN_BINARY, {"f", "f", "2", "0", "/S"});
  ASSERT_TRUE(terminal->WaitFor("(S/A)?")) << terminal->Screen();
  PressCtrlBackslashAndGoOn();
  EXPECT_EQ(ReadFile(dir / "f"), bytes) << "the question took it as an answer";
  terminal->Type("S");
  EXPECT_EQ(terminal->WaitForExit(), 0) << terminal->Screen();
  EXPECT_EQ(ReadFile(dir / "f"), bytes.substr(2));
  ExpectTheTerminalsModesBack();
}

TEST_F(QuitKey, StopsACopyAsAnyKeyDoes) {
  // Holes only, far more than can be copied while the test waits.
  const std::string source = dir / "huge.bin";
  WriteFile(source, "");
  if (::truncate(source.c_str(), 1LL << 40) != 0) {
    GTEST_SKIP() << "this file system takes no 1 TiB sparse file";
  }
  terminal->StartProgram(ZUPLAN_BINARY, {"huge.bin", "/dev/null", "0", "0", "-P"});
  ASSERT_TRUE(terminal->WaitFor("Grabando")) << terminal->Screen();
  EXPECT_TRUE(QuitCharacterOff(device));
  terminal->SendBytes(kCtrlBackslash);
  EXPECT_EQ(terminal->WaitForExit(), 1) << terminal->Screen();
  EXPECT_TRUE(terminal->WaitFor("Abortado por el usuario.")) << terminal->Screen();
  ExpectTheTerminalsModesBack();
}

}  // namespace
