// The console on a POSIX system: the controlling terminal when there is
// one, drawn with explicit cursor control so that it always agrees with the
// model; otherwise standard input and output, with the final screen written
// out as text when the program ends.
#pragma once

#include <string>

#include "platform/console.h"
#include "platform/posix/key_decoder.h"

class PosixConsole : public Console, private ScreenListener {
 public:
  // Opens /dev/tty; without one, works on standard input and output.
  static PosixConsole* Open();

  void Finish(bool afterError) override;
  bool KeysAreTyped() const override { return onTerminal_; }

 protected:
  void BeginOperation() override;
  void Flush() override;
  bool FetchKeys(bool wait, std::deque<uint8_t>& codes) override;
  // A terminal can always give keys; other input only until its end.
  bool InputMayGiveKeys() const override { return onTerminal_ || !endOfInput_; }
  bool ShowsProgress() const override { return onTerminal_; }
  int64_t CoarseMilliseconds() override;
  void DrawProgressRow(int row, std::string_view text) override;
  void ShowCursorShape(uint8_t startLine, uint8_t endLine) override;

 private:
  PosixConsole(int rows, int outputFd, int inputFd, bool onTerminal);

  void CellChanged(int column, int row) override;
  void ScrolledUp() override;
  void Cleared() override;
  void Bell() override;

  void MoveTerminalCursor(int column, int row);
  void SendColor(uint8_t color);
  void Repaint();
  void WriteOutAll(const std::string& bytes);
  void WriteFinalScreen();

  int outputFd_;
  int inputFd_;
  bool onTerminal_;
  bool finished_ = false;
  bool outputBroken_ = false;
  bool endOfInput_ = false;
  // Arrivals on the input are signalled: no key has come while none is.
  bool arrivalsSignalled_ = false;
  KeyDecoder decoder_;
  std::string out_;
  std::string cursorShape_;  // the last shape sent, for a repaint
  // Where the terminal's cursor is, as far as known, and its colour.
  int terminalColumn_ = 0;
  int terminalRow_ = 0;
  int terminalColor_ = -1;
};
