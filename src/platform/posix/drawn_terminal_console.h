// The console on a terminal that can be drawn on: the screen is drawn live
// with explicit cursor control, so that the terminal always agrees with
// the model; rows are cut at the terminal's width, and it is repainted
// after a stop or when its size changes. Keys are read one by one, unseen,
// from the first key needed on. A copy that runs long shows its progress
// on the row below the cursor's.
#pragma once

#include <string>

#include "platform/posix/terminal_console.h"

class DrawnTerminalConsole : public TerminalConsole, private ScreenListener {
 public:
  DrawnTerminalConsole(int fd, dev_t device);

 protected:
  void BeginOperation() override;
  void Flush() override;
  bool ShowsProgress() const override { return true; }
  int64_t CoarseMilliseconds() override;
  void DrawProgressRow(int row, std::string_view text) override;
  void ShowCursorShape(uint8_t startLine, uint8_t endLine) override;
  void EnterInputMode() override;
  // The progress row shows how far the copy has come.
  void PrintAside(std::string_view) override {}
  void EndScreen() override { MoveTerminalCursor(model_.Column(), model_.Row()); }

 private:
  void CellChanged(int column, int row) override;
  void ScrolledUp() override;
  void Cleared() override;
  void Bell() override;

  void ReadTerminalSize();
  void MoveTerminalCursor(int column, int row);
  void SendColor(uint8_t color);
  void Redraw();
  void Repaint();

  // The key mode was asked for once: the terminal session keeps it from
  // then on, and gives it back after a stop.
  bool keyModeTried_ = false;
  bool noColor_ = false;
  // The terminal's background is light, as COLORFGBG tells.
  bool lightBackground_ = false;
  std::string cursorShape_;  // the last shape sent, for a repaint
  // The part of the model the terminal shows: up to its width (at most the
  // model's 80 columns) and its number of rows.
  int terminalColumns_ = ScreenModel::kColumns;
  int terminalRows_ = 0;
  // Where the terminal's cursor is, as far as known, and its colour.
  int terminalColumn_ = 0;
  int terminalRow_ = 0;
  int terminalColor_ = -1;
};
