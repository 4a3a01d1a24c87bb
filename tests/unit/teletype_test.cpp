// The screen printed line by line on a terminal that cannot be drawn on.
#include "platform/teletype.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

class TeletypeTest : public ::testing::Test {
 protected:
  TeletypeTest() { screen.SetListener(&teletype); }

  void Write(std::string_view bytes) {
    for (char byte : bytes) screen.Put(static_cast<uint8_t>(byte));
  }
  // A field as the line editor clears it, the cursor back on its start.
  void ClearField(int width) {
    int column = screen.Column();
    Write(std::string(static_cast<size_t>(width), ' '));
    screen.MoveTo(column, screen.Row());
  }
  // The user types a line at the cursor; the terminal shows it, and its end.
  void TypeLine(std::string_view text) {
    teletype.ReachCursor();
    teletype.LineTypedFromCursor();
    teletype.TypedLineEnded();
    Write(text);  // as the editor takes it
  }
  // What was printed since the last look.
  std::string Printed() {
    std::string printed = out;
    EXPECT_EQ(printed.find('\x1b'), std::string::npos) << printed;
    out.clear();
    return printed;
  }

  ScreenModel screen{25};
  std::string out;
  Teletype teletype{screen, out};
};

TEST_F(TeletypeTest, PrintsTheTitleAndAPromptAsLines) {
  screen.Clear();
  Write("\r\n");
  screen.MoveTo(29, 2);
  Write("Title\r\n\r\n\r\n");
  Write("Name: ");
  ClearField(10);
  EXPECT_EQ(Printed(), "\r\n" + std::string(28, ' ') + "Title\r\n\r\n\r\nName:");
  // Blanks wait for what follows them: the prompt's comes once the cursor
  // is wanted there.
  teletype.ReachCursor();
  EXPECT_EQ(Printed(), " ");
}

TEST_F(TeletypeTest, ATypedLineIsNotPrintedAgainAndARefusedOneIsAskedBelow) {
  Write("Number: ");
  ClearField(5);
  TypeLine("12x");
  EXPECT_EQ(Printed(), "Number: ");
  // Asked again: the field is cleared and the prompt printed on the line
  // the terminal went to.
  screen.MoveTo(9, 1);
  ClearField(5);
  TypeLine("7");
  EXPECT_EQ(Printed(), "Number: ");
  Write("\r\n\r\nNext: ");
  teletype.ReachCursor();
  EXPECT_EQ(Printed(), "\r\nNext: ");
}

TEST_F(TeletypeTest, TextOverAPrintedRowGoesOnALineBelowAtItsColumn) {
  screen.MoveTo(1, 3);
  Write("Is the source the destination too? ");
  teletype.ReachCursor();
  EXPECT_EQ(Printed(), "\r\n\r\nIs the source the destination too? ");
  // Answered by a key, which nobody sees; the status line is written over
  // the question's row.
  screen.MoveTo(16, 3);
  Write("Copying\r\n");
  EXPECT_EQ(Printed(), "\r\n" + std::string(15, ' ') + "Copying");
}

TEST_F(TeletypeTest, ANewScreenAndTheEndEachBeginALine) {
  Write("Copying\r\n");
  screen.Clear();
  Write("\r\nDone\r\n\r\n");
  teletype.EndOnFreshLine();
  EXPECT_EQ(Printed(), "Copying\r\n\r\nDone\r\n\r\n");
  // Broken off in the middle of a typed line, whose keys and ^C the
  // terminal showed itself.
  Write("Name: ");
  teletype.ReachCursor();
  teletype.LineTypedFromCursor();
  Write("^C\r\n");
  teletype.EndOnFreshLine();
  EXPECT_EQ(Printed(), "Name: \r\n");
}

// The typed line goes up with the screen: the row that comes in below it
// is printed whole, at whatever column its text begins.
TEST_F(TeletypeTest, ATypedLineOnTheLastRowScrollsUpWithTheScreen) {
  screen.MoveTo(1, 25);
  Write("Number: ");
  ClearField(5);
  TypeLine("7");
  Write("\r\n");
  screen.MoveTo(16, 25);
  Write("Copying");
  std::string down;
  for (int row = 1; row < 25; ++row) down += "\r\n";
  EXPECT_EQ(Printed(), down + "Number: " + std::string(15, ' ') + "Copying");
}

TEST_F(TeletypeTest, ScrollsAsPaperDoesAndSendsOnlyGlyphsAndTheBell) {
  screen.MoveTo(1, 25);
  Write("last\r\nnew\a\x01\x1b");
  std::string down;
  for (int row = 1; row < 25; ++row) down += "\r\n";
  EXPECT_EQ(Printed(), down + "last\r\nnew\a\u263A\u2190");
}

}  // namespace
