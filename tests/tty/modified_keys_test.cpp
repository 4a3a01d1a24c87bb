// Modified keys on a real terminal, as the PC's enhanced keyboard gives
// them: at each question one that has a code of its own is ignored where
// its plain key would answer, and one answers by its code's letter; in a
// field of the dialogue a modified cursor key does nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/tmux_terminal.h"

namespace {

// Without the trailing blank: the capture drops the blanks at a row's end.
const std::string kSameFileQuestion = "¿Sobreescribir (S/N)?";
const std::string kDestinationQuestion = "¿Sobreescribir o Anexar (S/A)?";

class ModifiedKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    source = PatternBytes(1000, 1);
    old = PatternBytes(300, 2);
    WriteFile(dir / "a.dat", source);
    WriteFile(dir / "b.dat", old);
    terminal = std::make_unique<TmuxTerminal>(dir.path());
  }

  // Starts the program with `arguments` under TERM `term` (the tmux
  // window's own when empty) and waits for `question`.
  ::testing::AssertionResult Ask(const std::vector<std::string>& arguments,
                                 const std::string& question, const std::string& term = "") {
    std::vector<std::string> command = arguments;
    if (term.empty()) {
      terminal->StartProgram(ZUPLAN_BINARY, command);
    } else {
      command.insert(command.begin(), {"TERM=" + term, ZUPLAN_BINARY});
      terminal->StartProgram("/usr/bin/env", command);
    }
    if (terminal->WaitFor(question)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << terminal->Screen();
  }

  TempDir dir;
  std::string source;
  std::string old;
  std::unique_ptr<TmuxTerminal> terminal;
};

// Ctrl+Del (147), Alt+F7 (110 "n"), Shift+F7 (90) and Ctrl+F7 (100) answer
// nothing here, though Del (83 "S") and F7 (65 "A") would; Ctrl+F4 (97
// "a") appends.
TEST_F(ModifiedKeys, DestinationQuestionIgnoresCtrlDelAndAppendsOnCtrlF4) {
  ASSERT_TRUE(Ask({"a.dat", "b.dat", "0", "10"}, kDestinationQuestion));
  terminal->Keys({"C-DC", "M-F7", "S-F7", "C-F7", "C-F4"});
  ASSERT_EQ(terminal->WaitForExit(), 0) << terminal->Screen();
  EXPECT_EQ(ReadFile(dir / "b.dat"), old + source.substr(0, 10));
}

// Ctrl+Left (115 "s") overwrites.
TEST_F(ModifiedKeys, DestinationQuestionOverwritesOnCtrlLeft) {
  ASSERT_TRUE(Ask({"a.dat", "b.dat", "0", "10"}, kDestinationQuestion));
  terminal->Keys({"M-F7", "C-Left"});
  ASSERT_EQ(terminal->WaitForExit(), 0) << terminal->Screen();
  EXPECT_EQ(ReadFile(dir / "b.dat"), source.substr(0, 10));
}

// Ctrl+Del would replace the source as Del does; Alt+F7 (110 "n") answers
// No.
TEST_F(ModifiedKeys, SameFileQuestionIgnoresCtrlDelAndAnswersNoOnAltF7) {
  ASSERT_TRUE(Ask({"a.dat", "a.dat", "0", "10"}, kSameFileQuestion));
  terminal->Keys({"C-DC", "M-F7"});
  ASSERT_EQ(terminal->WaitForExit(), 1) << terminal->Screen();
  EXPECT_TRUE(terminal->WaitFor("Abortado por el usuario.")) << terminal->Screen();
  EXPECT_EQ(ReadFile(dir / "a.dat"), source);
  // No job began: Ctrl+Del gave no Yes, whose copy Alt+F7 would have stopped.
  EXPECT_FALSE(FileExists(dir / "ZUPLAN.$$$"));
}

// rxvt's own forms: Ctrl+Del as ESC [ 3 ^, Ctrl+F4 as ESC [ 14 ^.
TEST_F(ModifiedKeys, RxvtsCtrlDelIsIgnoredAndItsCtrlF4Appends) {
  ASSERT_TRUE(Ask({"a.dat", "b.dat", "0", "10"}, kDestinationQuestion, "rxvt-unicode"));
  terminal->SendBytes("\x1b[3^");
  terminal->SendBytes("\x1b[14^");
  ASSERT_EQ(terminal->WaitForExit(), 0) << terminal->Screen();
  EXPECT_EQ(ReadFile(dir / "b.dat"), old + source.substr(0, 10));
}

// rxvt's Ctrl+Left (ESC O d) overwrites; its Alt+F7, an Esc in front of F7,
// is no Esc that aborts.
TEST_F(ModifiedKeys, RxvtsAltF7IsNoEscAndItsCtrlLeftOverwrites) {
  ASSERT_TRUE(Ask({"a.dat", "b.dat", "0", "10"}, kDestinationQuestion, "rxvt-unicode"));
  terminal->SendBytes("\x1b\x1b[18~");
  terminal->SendBytes("\x1bOd");
  ASSERT_EQ(terminal->WaitForExit(), 0) << terminal->Screen();
  EXPECT_EQ(ReadFile(dir / "b.dat"), source.substr(0, 10));
}

// The line editor knows Left, not Ctrl+Left (115) or Ctrl+Home (119).
TEST_F(ModifiedKeys, CtrlLeftAndCtrlHomeDoNothingInAField) {
  ASSERT_TRUE(Ask({}, "Nombre del fichero origen:"));
  terminal->Type("abc");
  terminal->Keys({"C-Left", "C-Home", "M-Left"});
  terminal->Type("d");
  EXPECT_TRUE(RowBecomes(*terminal, 5, "Nombre del fichero origen: abcd"));
  terminal->Keys({"Escape"});
  EXPECT_EQ(terminal->WaitForExit(), 1) << terminal->Screen();
}

}  // namespace
