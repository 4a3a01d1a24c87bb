/*
 * Checks what the centred writer, the title and the two ways of ending the program leave behind:
 * text, colours, cursor position, exit code and the line for standard error. The tests act on the
 * fixture's console and then read its rows and cells back. Those that end the program go through
 * RunToEnd, which hands back the ending for inspection. The reports share one layout, with the
 * title on row 2 and the message from row 5, so common helpers check it.
 */
#include "messages/screen_reports.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "messages/catalogue.h"
#include "platform/console.h"
#include "support/case_text.h"
#include "support/program_trap.h"

namespace {

// The column is (82 - length) / 2, rounded down: 1 character gives 40, 2 also give 40, and 79 and
// 80 both give 1. From 81 on the result is below 1, so the text is not centred.
struct CenteredCase {
  std::string text;
  int column;  // where the text starts; 0 for "where the cursor stands"
};

// GoogleTest finds this through the argument's namespace when it prints a parameter, so it must
// stay in the same namespace as CenteredCase.
void PrintTo(const CenteredCase& c, std::ostream* out) {
  *out << Quoted(c.text) << " at " << c.column;
}

class WriteCenteredTest : public ProgramTest, public ::testing::WithParamInterface<CenteredCase> {};

TEST_P(WriteCenteredTest, StartsAtTheCentredColumn) {
  const CenteredCase& c = GetParam();
  SCOPED_TRACE("length " + std::to_string(c.text.size()));
  // Column 5 is neither 1 nor a centred column in the table, so text left at the cursor can be
  // told from text moved to the row's start.
  MoveCursor(5, 3);
  SetTextColor(14);
  WriteCentered(c.text);
  const int start = c.column == 0 ? 5 : c.column;
  const auto before = static_cast<size_t>(start - 1);  // the columns left of the text
  // The text stands on the cursor's row from the start column, in the colour set.
  const std::string row = console.Screen().RowText(3);
  // Only the part that fits is compared: 81 characters from column 5 leave 76 on this row, and the
  // other 5 wrap to the next.
  const size_t onRow = std::min<size_t>(c.text.size(), 80 - before);
  EXPECT_EQ(row.substr(0, before), std::string(before, ' '));
  EXPECT_EQ(row.substr(before, onRow), c.text.substr(0, onRow));
  // Empty text writes no cell, so there is no colour to look at.
  if (!c.text.empty()) {
    EXPECT_EQ(console.ColorAt(start, 3), 14);
  }
  // Then a line end: the row below what was written, column 1.
  const int rowsUsed = (start - 1 + static_cast<int>(c.text.size())) / 80 + 1;
  // Filling the last column already moves the cursor down, before the line end does. So 79
  // characters from column 1 use one row and end on row 4, while 80 count as two and end on row 5.
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 3 + rowsUsed);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, WriteCenteredTest,
    ::testing::Values(CenteredCase{"", 41}, CenteredCase{"x", 40}, CenteredCase{"xy", 40},
                      CenteredCase{"Abortado por el usuario.", 29},
                      CenteredCase{"\xAD\xAD\xAD Se ha producido un error !!!", 25},
                      CenteredCase{"Error abriendo el fichero de origen ", 23},
                      CenteredCase{"Grabando... Pulse cualquier tecla para abortar...", 16},
                      CenteredCase{
                          "Quieres copiar m\xA0s bytes de los que hay en el fichero origen.", 10},
                      CenteredCase{std::string(78, 'x'), 2}, CenteredCase{std::string(79, 'x'), 1},
                      CenteredCase{std::string(80, 'x'), 1}, CenteredCase{std::string(81, 'x'), 0},
                      CenteredCase{std::string(90, 'x'), 0}));

class ReportTest : public ProgramTest {
 protected:
  // Leading blanks of a row: the column its text starts in, less one.
  static int StartColumn(const std::string& row) {
    // The index is zero-based and screen columns start at 1, so three leading blanks give 4.
    return static_cast<int>(row.find_first_not_of(' ')) + 1;
  }

  void ExpectTitle() {
    EXPECT_EQ(console.Row(1), "");
    const std::string title = console.Row(2);
    const int start = StartColumn(title);
    // The length is measured from the row itself, so whatever follows the version counts towards
    // the centring, though only the head's words are compared.
    const int length = static_cast<int>(title.size()) - (start - 1);
    const std::string head = Catalogue.Text(Interface::kTitle) + " - v " ZUPLAN_PROJECT_VERSION;
    EXPECT_EQ(title.substr(static_cast<size_t>(start - 1), head.size()), head);
    EXPECT_EQ(start, (82 - length) / 2);
    for (int c = start; c < start + length; ++c) EXPECT_EQ(console.ColorAt(c, 2), 10) << c;
    EXPECT_EQ(console.Row(3), "");
    EXPECT_EQ(console.Row(4), "");
  }

  void ExpectCentered(int row, const std::string& text, int column, int color) {
    // The whole row is compared, so stray text on either side fails. Row drops trailing blanks, so
    // the text passed in must not end in one.
    EXPECT_EQ(console.Row(row), std::string(static_cast<size_t>(column - 1), ' ') + text);
    for (int c = column; c < column + static_cast<int>(text.size()); ++c) {
      EXPECT_EQ(console.ColorAt(c, row), color) << "column " << c << " row " << row;
    }
  }

  // Something on the screen in another colour, to be cleared away.
  void Scribble() {
    // Colour 12 is used by none of the reports, and row 20 lies below them, so only clearing the
    // screen can remove this text.
    SetTextColor(12);
    MoveCursor(1, 20);
    WriteText("leftover");
  }
};

TEST_F(ReportTest, ShowTitleClearsAndLeavesTheCursorOnRow5InColour7) {
  Scribble();
  ShowTitle();
  ExpectTitle();
  EXPECT_EQ(console.Row(20), "");
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 5);
  EXPECT_EQ(console.Screen().Color(), 7);
}

TEST_F(ReportTest, AbortByUserEndsWithCode1) {
  Scribble();
  Ending end = RunToEnd([] { AbortByUser(); });
  // Stops the test here if the call returned, since the code and report mean something only after
  // an ending.
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.code, 1);
  EXPECT_EQ(end.report, "zuplan: aborted by the user: nothing was written");
  ExpectTitle();
  ExpectCentered(5, "Abortado por el usuario.", 29, 7);
  EXPECT_EQ(console.Row(20), "");
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 6);
  EXPECT_TRUE(console.Finished());
  // Exit code 1 alone does not make this an ending after an error.
  EXPECT_FALSE(console.FinishedAfterError());
}

TEST_F(ReportTest, FailWith3ShowsTheErrorInYellow) {
  Scribble();
  Ending end = RunToEnd([] { FailWith(Error::kPieceOutsideSource); });
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.code, 3);
  ExpectTitle();
  ExpectCentered(5, "\xAD\xAD\xAD Se ha producido un error !!!", 25, 14);
  ExpectCentered(6, "Quieres copiar m\xA0s bytes de los que hay en el fichero origen.", 10, 14);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 7);
  // The colour is not reset.
  EXPECT_EQ(console.Screen().Color(), 14);
  EXPECT_TRUE(console.Finished());
}

TEST_F(ReportTest, FailWithEndsWithTheErrorNumber) {
  for (int n = 1; n <= 7; ++n) {
    // The console is kept between rounds, so each report must clear the one before to land on row
    // 6 again.
    Ending end = RunToEnd([n] { FailWith(static_cast<Error>(n)); });
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.code, n);
    const std::string& text = Catalogue.Text(static_cast<Error>(n));
    // Centring counts a trailing blank, but the row read back has lost it. The column therefore
    // uses the full size, while the comparison uses the trimmed text.
    ExpectCentered(6, text.substr(0, text.find_last_not_of(' ') + 1),
                   (82 - static_cast<int>(text.size())) / 2, 14);
  }
}

TEST_F(ReportTest, FailWithANameShowsTheSameReportAndTellsStandardErrorAfterTheConsole) {
  Scribble();
  Ending end = RunToEnd(
      [] { FailWith(Error::kPieceOutsideSource, "big\x1b.dat", "the file holds 10 bytes"); });
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.code, 3);
  ExpectTitle();
  ExpectCentered(5, "\xAD\xAD\xAD Se ha producido un error !!!", 25, 14);
  ExpectCentered(6, "Quieres copiar m\xA0s bytes de los que hay en el fichero origen.", 10, 14);
  EXPECT_EQ(CursorRow(), 7);
  // A control byte of a name never reaches standard error.
  EXPECT_EQ(end.report, "zuplan: 'big'$'\\033''.dat': the file holds 10 bytes");
  EXPECT_TRUE(console.Finished());
  EXPECT_FALSE(console.FinishedAfterError());
}

}  // namespace
