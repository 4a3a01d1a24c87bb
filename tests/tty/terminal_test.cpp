// The program on a real terminal (tmux, 80 x 25): where its reports stand,
// their colours, and a terminal given back in its usual modes however the
// program ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "support/files.h"
#include "support/screen_text.h"
#include "support/tmux_terminal.h"

namespace {

constexpr int kNormalColor = 39;      // the PC's grey: the terminal's own foreground
constexpr int kTitleColor = 92;       // light green
constexpr int kErrorColor = 93;       // yellow
constexpr int kCompletionColor = 39;  // white: the terminal's own, in bold (colors_test)
constexpr int kStatusColor = 39;      // white, blinking: the terminal's own, in bold

// The title on row 2, centred, in light green from its first character to
// its last.
void ExpectTitle(const TmuxTerminal& terminal) {
  std::string row = terminal.Row(2);
  size_t start = row.find_first_not_of(' ');
  ASSERT_NE(start, std::string::npos) << terminal.Screen();
  std::string title = row.substr(start);
  EXPECT_EQ(title.rfind("Zuplanero - v " ZUPLAN_PROJECT_VERSION, 0), 0u) << terminal.Screen();
  EXPECT_EQ(row, Centered(title));
  std::string capture = terminal.ScreenWithColors();
  EXPECT_EQ(ForegroundAt(capture, static_cast<int>(start) + 1, 2), kTitleColor) << capture;
  EXPECT_EQ(ForegroundAt(capture, static_cast<int>(row.size()), 2), kTitleColor) << capture;
  EXPECT_EQ(terminal.Row(1), "");
  EXPECT_EQ(terminal.Row(3), "");
  EXPECT_EQ(terminal.Row(4), "");
}

class Terminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    terminal_ = std::make_unique<TmuxTerminal>(dir_.path());
  }

  TempDir dir_;
  std::unique_ptr<TmuxTerminal> terminal_;
};

// The check itself: a shell's own terminal is cooked, one left raw is not.
TEST_F(Terminal, HarnessSeesTheTerminalModes) {
  terminal_->RunCommand("true");
  EXPECT_EQ(terminal_->WaitForExit(), 0);
  EXPECT_TRUE(terminal_->TerminalIsCooked());
  terminal_->RunCommand("stty -icanon -echo");
  EXPECT_EQ(terminal_->WaitForExit(), 0);
  EXPECT_FALSE(terminal_->TerminalIsCooked());
}

TEST_F(Terminal, CompletedJobReportsTheCountInTheTerminalsForeground) {
  const std::string source = PatternBytes(1000);
  WriteFile(dir_ / "big.dat", source);
  terminal_->StartProgram(ZUPLAN_BINARY, {"big.dat", "part.dat", "200", "-100", "$2A"});
  ASSERT_EQ(terminal_->WaitForExit(), 0) << terminal_->Screen();
  ExpectTitle(*terminal_);
  EXPECT_EQ(terminal_->Row(5), std::string(27, ' ') + "Se han copiado 700 bytes.");
  std::string capture = terminal_->ScreenWithColors();
  EXPECT_EQ(ForegroundAt(capture, 28, 5), kCompletionColor) << capture;
  EXPECT_EQ(ForegroundAt(capture, 52, 5), kCompletionColor) << capture;
  EXPECT_EQ(ReadFile(dir_ / "part.dat").size(), 700u);
  EXPECT_TRUE(terminal_->TerminalIsCooked());
}

TEST_F(Terminal, Error3IsReportedInYellowOnRowsFiveAndSix) {
  WriteFile(dir_ / "big.dat", PatternBytes(1000));
  terminal_->StartProgram(ZUPLAN_BINARY, {"big.dat", "part.dat", "0", "1001"});
  ASSERT_EQ(terminal_->WaitForExit(), 3) << terminal_->Screen();
  ExpectTitle(*terminal_);
  // Column 25 and column 10: the texts centred by their length in characters.
  const std::string header = "¡¡¡ Se ha producido un error !!!";
  const std::string text = "Quieres copiar más bytes de los que hay en el fichero origen.";
  EXPECT_EQ(terminal_->Row(5), std::string(24, ' ') + header);
  EXPECT_EQ(terminal_->Row(6), std::string(9, ' ') + text);
  std::string capture = terminal_->ScreenWithColors();
  EXPECT_EQ(ForegroundAt(capture, 25, 5), kErrorColor) << capture;
  EXPECT_EQ(ForegroundAt(capture, 56, 5), kErrorColor) << capture;
  EXPECT_EQ(ForegroundAt(capture, 10, 6), kErrorColor) << capture;
  EXPECT_EQ(ForegroundAt(capture, 70, 6), kErrorColor) << capture;
  EXPECT_FALSE(FileExists(dir_ / "part.dat"));
  EXPECT_TRUE(terminal_->TerminalIsCooked());
}

TEST_F(Terminal, RunTimeErrorIsReportedOnAFreshLine) {
  if (!FileExists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  WriteFile(dir_ / "big.dat", PatternBytes(1000));
  terminal_->StartProgram(ZUPLAN_BINARY, {"big.dat", "/dev/full", "0", "0", "/P"});
  ASSERT_EQ(terminal_->WaitForExit(), 101) << terminal_->Screen();
  // The status line stays on row 8; the report goes below it.
  EXPECT_EQ(terminal_->Row(8),
            std::string(15, ' ') + "Grabando... Pulse cualquier tecla para abortar...");
  std::string capture = terminal_->ScreenWithColors();
  for (int column : {16, 64}) {
    CellStyle status = StyleAt(capture, column, 8);
    EXPECT_EQ(status.foreground, kStatusColor) << "column " << column << "\n" << capture;
    EXPECT_TRUE(status.blinking) << "column " << column << "\n" << capture;
  }
  EXPECT_EQ(terminal_->Row(9), "zuplan: /dev/full: No space left on device (run-time error 101)")
      << terminal_->Screen();
  EXPECT_TRUE(terminal_->TerminalIsCooked());
}

// Without its trailing blank: the capture drops the blanks at a row's end.
const std::string kSameFileQuestion = "¿Sobreescribir (S/N)?";

TEST_F(Terminal, CtrlCAtAQuestionEndsWith255) {
  const std::string source = PatternBytes(1000);
  WriteFile(dir_ / "a.dat", source);
  terminal_->StartProgram(ZUPLAN_BINARY, {"a.dat", "a.dat", "0", "10"});
  ASSERT_TRUE(terminal_->WaitFor(kSameFileQuestion)) << terminal_->Screen();
  terminal_->Keys({"C-c"});
  ASSERT_EQ(terminal_->WaitForExit(), 255) << terminal_->Screen();
  EXPECT_NE(terminal_->Screen().find(kSameFileQuestion + " ^C"), std::string::npos)
      << terminal_->Screen();
  // The question is in the normal colour, which is the terminal's own.
  std::string capture = terminal_->ScreenWithColors();
  for (int column : {1, 67}) {
    CellStyle question = StyleAt(capture, column, 8);
    EXPECT_EQ(question.foreground, kNormalColor) << "column " << column << "\n" << capture;
    EXPECT_FALSE(question.blinking) << "column " << column << "\n" << capture;
  }
  EXPECT_EQ(ReadFile(dir_ / "a.dat"), source);
  EXPECT_TRUE(terminal_->TerminalIsCooked());
}

TEST_F(Terminal, TerminatedAtAQuestionGivesTheTerminalBack) {
  const std::string source = PatternBytes(1000);
  WriteFile(dir_ / "a.dat", source);
  terminal_->StartProgram(ZUPLAN_BINARY, {"a.dat", "a.dat", "0", "10"});
  ASSERT_TRUE(terminal_->WaitFor(kSameFileQuestion)) << terminal_->Screen();
  pid_t pid = terminal_->ProgramId();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(terminal_->WaitForExit(), 128 + SIGTERM) << terminal_->Screen();
  EXPECT_EQ(ReadFile(dir_ / "a.dat"), source);
  EXPECT_TRUE(terminal_->TerminalIsCooked());
}

}  // namespace
