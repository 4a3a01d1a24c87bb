// The screen shown on a terminal that cannot be drawn on: the text goes out
// line after line, as on paper, with no control sequence at all. Line ends
// and the bell are the only control codes it sends.
#pragma once

#include <string>
#include <string_view>

#include "platform/screen_model.h"

class Teletype : public ScreenListener {
 public:
  // Appends what the terminal is to print to `out`.
  Teletype(const ScreenModel& screen, std::string& out) : screen_(screen), out_(out) {}

  void CellChanged(int column, int row) override;
  void ScrolledUp() override;
  void Cleared() override;
  void Bell() override;

  // Before a key or a line is read: the printed line reaches the cursor.
  // A cursor left of what is printed, or on a row above it, has its row
  // printed again up to it, on a line of its own. Text written over what
  // is printed goes on a line of its own, at its column.
  void ReachCursor();
  // The terminal itself shows the line the user now types from the cursor
  // on: the screen's cells there are not printed again, and where the line
  // ends is not known until its end was typed.
  void LineTypedFromCursor();
  // The terminal has shown the end of the typed line: a new line begins.
  void TypedLineEnded();
  // A line of the program's own beside the screen (no part of it): printed
  // on a line of its own, and the screen goes on below it.
  void PrintAside(std::string_view line);
  // The program ends: the printed line is brought down to the cursor's
  // row, and ended when it holds anything.
  void EndOnFreshLine();

 private:
  // Brings the printed line to `column` of `row`. Where paper would have
  // to go back, a line below takes the row's text left of the column again
  // (`rowAgain`: a prompt that the input follows), or blanks.
  void MoveTo(int column, int row, bool rowAgain);
  void LineEnd();

  const ScreenModel& screen_;
  std::string& out_;
  // The row that the line printed last shows (0 or less once it has
  // scrolled off the screen), and the column printed next on it.
  int row_ = 1;
  int column_ = 1;
  // Where the terminal shows what the user typed; row 0 for nowhere.
  int typedRow_ = 0;
  int typedColumn_ = 0;
};
