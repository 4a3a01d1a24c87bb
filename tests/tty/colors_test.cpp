// Colours at a real terminal: white (15) is the terminal's own foreground
// in bold, so it reads on light themes too; on a background that COLORFGBG
// says is light, the bright colours are their normal hue in bold; NO_COLOR
// takes every colour away and leaves the attributes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "support/files.h"
#include "support/named_case.h"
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
    std::vector<std::string> environment;
    if (noColor != nullptr) environment.push_back(std::string("NO_COLOR=") + noColor);
    return RunWith(environment, std::move(arguments), code);
  }
  // The same, with what env is given before the program.
  std::string RunWith(std::vector<std::string> environment, std::vector<std::string> arguments,
                      int code) {
    if (environment.empty()) {
      terminal_->StartProgram(ZUPLAN_BINARY, arguments);
    } else {
      environment.push_back(ZUPLAN_BINARY);
      arguments.insert(arguments.begin(), environment.begin(), environment.end());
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

struct BackgroundCase : NamedCase {
  const char* colorFgBg;  // nullptr: not set
  bool light;
};

class Background : public Colors, public ::testing::WithParamInterface<BackgroundCase> {};

// The title (10) and the error report (14) on a light background are green
// and yellow in bold; on any other, bright green and yellow.
TEST_P(Background, ChoosesTheBrightColoursOrTheirNormalHueInBold) {
  const BackgroundCase& c = GetParam();
  std::vector<std::string> environment = {"-u", "COLORFGBG"};
  if (c.colorFgBg != nullptr) environment = {std::string("COLORFGBG=") + c.colorFgBg};
  std::string log = RunWith(environment, {"big.dat", "part.dat", "0", "2000"}, 3);
  std::string capture = terminal_->ScreenWithColors();
  for (auto [column, row, normal] : {std::tuple{28, 2, 32}, {25, 5, 33}, {10, 6, 33}}) {
    CellStyle style = StyleAt(capture, column, row);
    EXPECT_EQ(style.foreground, c.light ? normal : normal + 60) << row << "\n" << capture;
    EXPECT_EQ(style.bold, c.light) << row << "\n" << capture;
  }
  std::set<int> sent = SgrParameters(log);
  for (int normal : {32, 33}) {
    EXPECT_EQ(sent.count(normal), c.light ? 1u : 0u) << normal;
    EXPECT_EQ(sent.count(normal + 60), c.light ? 0u : 1u) << normal + 60;
  }
}

INSTANTIATE_TEST_SUITE_P(ColorFgBg, Background,
                         ::testing::Values(BackgroundCase{"WhiteBackground", "0;15", true},
                                           BackgroundCase{"BlackBackground", "15;0", false},
                                           BackgroundCase{"LightGreyBackground", "default;7", true},
                                           BackgroundCase{"ThreeFields", "0;default;15", true},
                                           BackgroundCase{"NotSet", nullptr, false},
                                           BackgroundCase{"NoSeparator", "15", false},
                                           BackgroundCase{"EmptyLastField", "0;15;", false},
                                           BackgroundCase{"NotANumber", "0;15x", false}),
                         CaseName());

TEST_F(Colors, NoColorWinsOverALightBackground) {
  std::string log =
      RunWith({"NO_COLOR=1", "COLORFGBG=0;15"}, {"big.dat", "part.dat", "0", "2000"}, 3);
  std::string capture = terminal_->ScreenWithColors();
  for (auto [column, row] : {std::pair{28, 2}, {25, 5}}) {
    EXPECT_EQ(ForegroundAt(capture, column, row), 39) << capture;
    EXPECT_FALSE(StyleAt(capture, column, row).bold) << capture;
  }
  for (int parameter : SgrParameters(log)) {
    EXPECT_TRUE(parameter == 0 || parameter == 1 || parameter == 5) << parameter;
  }
}

}  // namespace
