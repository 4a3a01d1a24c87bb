// Colours at a real terminal: white (15) is the terminal's own foreground
// in bold, so it reads on light themes too; NO_COLOR takes every colour
// away and leaves the attributes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

#include "support/files.h"
#include "support/screen_text.h"
#include "support/tmux_terminal.h"

namespace {

std::string Command(const std::string& environment, const std::string& arguments) {
  return environment + " '" + ZUPLAN_BINARY + "' " + arguments;
}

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

// Whether the cell at a 1-based column and row of a capture with colour
// codes is bold.
bool BoldAt(const std::string& capture, int column, int row) {
  bool bold = false;
  int line = 1, cell = 1;
  for (size_t i = 0; i < capture.size();) {
    if (capture.compare(i, 2, "\x1b[") == 0) {
      size_t end = capture.find_first_not_of("0123456789;", i + 2);
      if (end == std::string::npos) break;
      if (capture[end] == 'm') {
        std::istringstream list(capture.substr(i + 2, end - i - 2));
        std::string item;
        if (end == i + 2) bold = false;
        while (std::getline(list, item, ';')) {
          int code = item.empty() ? 0 : std::atoi(item.c_str());
          if (code == 1) bold = true;
          if (code == 0 || code == 22) bold = false;
        }
      }
      i = end + 1;
      continue;
    }
    if (capture[i] == '\n') {
      ++line;
      cell = 1;
      ++i;
      continue;
    }
    if (line == row && cell == column) return bold;
    ++i;
    while (i < capture.size() && (static_cast<unsigned char>(capture[i]) & 0xC0) == 0x80) ++i;
    ++cell;
  }
  return false;
}

class Colors : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    WriteFile(dir_ / "big.dat", PatternBytes(1000));
    terminal_ = std::make_unique<TmuxTerminal>(dir_.path());
    ASSERT_TRUE(terminal_->UsePlainShellAndLog(dir_ / "terminal.log"));
  }

  // The program's run, and the bytes it sent to the terminal.
  std::string Run(const std::string& environment, const std::string& arguments, int code) {
    terminal_->RunCommand(Command(environment, arguments));
    EXPECT_EQ(terminal_->WaitForExit(), code) << terminal_->Screen();
    return terminal_->LogHolding(dir_ / "terminal.log", "EXIT=" + std::to_string(code));
  }

  TempDir dir_;
  std::unique_ptr<TmuxTerminal> terminal_;
};

TEST_F(Colors, TheCompletionReportIsTheTerminalsForegroundInBold) {
  Run("", "big.dat part.dat 0 0", 0);
  std::string capture = terminal_->ScreenWithColors();
  EXPECT_EQ(terminal_->Row(5), std::string(27, ' ') + "Se han copiado 1000 bytes.");
  for (int column : {28, 52}) {
    EXPECT_EQ(ForegroundAt(capture, column, 5), 39) << capture;
    EXPECT_TRUE(BoldAt(capture, column, 5)) << capture;
  }
  // The title keeps its light green, and is not bold.
  EXPECT_EQ(ForegroundAt(capture, 28, 2), 92) << capture;
  EXPECT_FALSE(BoldAt(capture, 28, 2)) << capture;
}

TEST_F(Colors, NoColorSendsNoColourAtAll) {
  std::string log = Run("NO_COLOR=1", "big.dat part.dat 0 2000", 3);
  std::string capture = terminal_->ScreenWithColors();
  EXPECT_EQ(ForegroundAt(capture, 28, 2), 39) << capture;  // the title
  EXPECT_EQ(ForegroundAt(capture, 25, 5), 39) << capture;  // the error report
  EXPECT_EQ(ForegroundAt(capture, 10, 6), 39) << capture;
  // Reset, bold and blinking are all the program sends.
  for (int parameter : SgrParameters(log)) {
    EXPECT_TRUE(parameter == 0 || parameter == 1 || parameter == 5) << parameter;
  }

  log = Run("NO_COLOR=1", "big.dat part.dat 0 0", 0);
  for (int parameter : SgrParameters(log)) {
    EXPECT_TRUE(parameter == 0 || parameter == 1 || parameter == 5) << parameter;
  }
  capture = terminal_->ScreenWithColors();
  EXPECT_EQ(ForegroundAt(capture, 28, 5), 39) << capture;
  EXPECT_TRUE(BoldAt(capture, 28, 5)) << capture;
}

TEST_F(Colors, AnEmptyNoColorLeavesTheColours) {
  std::string log = Run("NO_COLOR=", "big.dat part.dat 0 2000", 3);
  std::string capture = terminal_->ScreenWithColors();
  EXPECT_EQ(ForegroundAt(capture, 28, 2), 92) << capture;
  EXPECT_EQ(ForegroundAt(capture, 25, 5), 93) << capture;
  EXPECT_EQ(SgrParameters(log).count(93), 1u);
}

}  // namespace
