// The program's screen in the console's window: the model's rows are the
// window's rows from its top, written cell by cell (each CP437 byte as its
// Unicode glyph, the colour number as the cell's attribute), and the keys
// are the console's key events. The console's modes, cursor and colours
// are the user's again when the program ends.
#pragma once

#include <windows.h>

#include <vector>

#include "platform/console.h"

class WindowsConsole : public Console, private ScreenListener {
 public:
  // Null when standard input is no console.
  static WindowsConsole* Open();

  void Finish(bool afterError) override;

 protected:
  void Flush() override;
  bool FetchKeys(bool wait, std::deque<uint8_t>& codes) override;
  void ShowCursorShape(uint8_t startLine, uint8_t endLine) override;
  bool ShowsProgress() const override { return true; }
  // The tick count is read from memory the system shares: no system call.
  int64_t CoarseMilliseconds() override { return static_cast<int64_t>(GetTickCount64()); }
  void DrawProgressRow(int row, std::string_view text) override;

 private:
  WindowsConsole(HANDLE input, HANDLE output, const CONSOLE_SCREEN_BUFFER_INFO& info);

  void CellChanged(int column, int row) override;
  void ScrolledUp() override;
  void Cleared() override;
  void Bell() override;

  WORD AttributeOf(uint8_t color) const;
  void WriteRow(int row);
  void ClearWindow();
  void PlaceCursor();
  // A failed screen output is the run-time error report.
  void CheckOutput(BOOL succeeded);
  // Which of the input (WAIT_OBJECT_0) or the break event came first, or
  // the wait's failure; without `wait`, WAIT_TIMEOUT when neither is there.
  DWORD WaitForInput(bool wait) const;
  enum class EventsRead { kKeys, kBreak, kFailed };
  // Up to `waiting` events taken, their keys among `codes`; kBreak as soon
  // as one is Ctrl-Break.
  EventsRead ReadKeyEvents(DWORD waiting, std::deque<uint8_t>& codes);

  HANDLE input_;
  HANDLE output_;
  DWORD savedInputMode_ = 0;
  CONSOLE_CURSOR_INFO savedCursor_{};
  WORD savedAttributes_ = 7;
  // The window's top row in the screen buffer, and the buffer's width.
  SHORT top_;
  SHORT bufferWidth_;
  WORD background_;
  std::vector<bool> dirtyRows_;
  bool noColor_ = false;
  bool clearPending_ = false;
  bool bellPending_ = false;
  bool finished_ = false;
  bool outputBroken_ = false;
};
