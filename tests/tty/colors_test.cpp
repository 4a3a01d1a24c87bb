// Colours at a real terminal: white (15) is the terminal's own foreground
// in bold, so it reads on light themes too; NO_COLOR takes every colour
// away and leaves the attributes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/screen_text.h"
#include "support/tmux_terminal.h"

namespace {

// The parameters of every SGR sequence in `bytes`, an empty one as 0.
std::set<int> SgrParameters(const std::string& bytes) {
  std::set<int> found;
  for (size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 2)) {
    size_t end = bytes.find_first_not_of("0123456789;", at + 2);
    if (end == std::string::npos || bytes[end] != 'm') continue;
    std::istringstream list(bytes.substr(at + 2, end - at - 2));
    std::string item;
    while (std::getline(list, item, ';')) found.insert(item.empty() ? 0 : std::atoi(item.c_str()));
    if (end == at + 2) found.insert(0);
  }
  return found;
}

class Colors : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    WriteFile(dir_ / "big.dat", PatternBytes(1000));
    terminal_ = std::make_unique<TmuxTerminal>(dir_.path());
    ASSERT_TRUE(terminal_->UsePlainShellAndLog(dir_ / "terminal.log"));
  }

  // The program's run, with NO_COLOR set to `noColor` unless that is
  // nullptr, and the bytes it sent to the terminal.
  std::string Run(const char* noColor, std::vector<std::string> arguments, int code) {
    if (noColor == nullptr) {
      terminal_->StartProgram(ZUPLAN_BINARY, arguments);
    } else {
      arguments.insert(arguments.begin(), {std::string("NO_COLOR=") + noColor, ZUPLAN_BINARY});
      terminal_->StartProgram("/usr/bin/env", arguments);
    }
    EXPECT_EQ(terminal_->WaitForExit(), code) << terminal_->Screen();
    return terminal_->LogHolding(dir_ / "terminal.log", "EXIT=" + std::to_string(code));
  }

  TempDir dir_;
  std::unique_ptr<TmuxTerminal> terminal_;
};

TEST_F(Colors, TheCompletionReportIsTheTerminalsForegroundInBold) {
  Run(nullptr, {"big.dat", "part.dat", "0", "0"}, 0);
  std::string capture = terminal_->ScreenWithColors();
  EXPECT_EQ(terminal_->Row(5), std::string(27, ' ') + "Se han copiado 1000 bytes.");
  for (int column : {28, 52}) {
    EXPECT_EQ(ForegroundAt(capture, column, 5), 39) << capture;
    EXPECT_TRUE(StyleAt(capture, column, 5).bold) << capture;
  }
  // The title keeps its light green, and is not bold.
  EXPECT_EQ(ForegroundAt(capture, 28, 2), 92) << capture;
  EXPECT_FALSE(StyleAt(capture, 28, 2).bold) << capture;
}

TEST_F(Colors, NoColorSendsNoColourAtAll) {
  std::string log = Run("1", {"big.dat", "part.dat", "0", "2000"}, 3);
  std::string capture = terminal_->ScreenWithColors();
  EXPECT_EQ(ForegroundAt(capture, 28, 2), 39) << capture;  // the title
  EXPECT_EQ(ForegroundAt(capture, 25, 5), 39) << capture;  // the error report
  EXPECT_EQ(ForegroundAt(capture, 10, 6), 39) << capture;
  // Reset, bold and blinking are all the program sends.
  for (int parameter : SgrParameters(log)) {
    EXPECT_TRUE(parameter == 0 || parameter == 1 || parameter == 5) << parameter;
  }

  log = Run("1", {"big.dat", "part.dat", "0", "0"}, 0);
  for (int parameter : SgrParameters(log)) {
    EXPECT_TRUE(parameter == 0 || parameter == 1 || parameter == 5) << parameter;
  }
  capture = terminal_->ScreenWithColors();
  EXPECT_EQ(ForegroundAt(capture, 28, 5), 39) << capture;
  EXPECT_TRUE(StyleAt(capture, 28, 5).bold) << capture;
}

TEST_F(Colors, AnEmptyNoColorLeavesTheColours) {
  std::string log = Run("", {"big.dat", "part.dat", "0", "2000"}, 3);
  std::string capture = terminal_->ScreenWithColors();
  EXPECT_EQ(ForegroundAt(capture, 28, 2), 92) << capture;
  EXPECT_EQ(ForegroundAt(capture, 25, 5), 93) << capture;
  EXPECT_EQ(SgrParameters(log).count(93), 1u);
}

}  // namespace
