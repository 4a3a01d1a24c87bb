// The console on a POSIX system. When standard input is a terminal, the keys
// come from it and the screen is drawn live on it, with explicit cursor
// control so that it always agrees with the model; a terminal that cannot
// be drawn on (TERM unset, empty or dumb) is given the screen as lines of
// text instead, and types a field's answer as a line. Otherwise no key
// comes at all: standard input gives the answers as written lines, and
// nothing is drawn. When the program
// ends, the final screen is written out as text to standard output, unless
// that is the terminal.
#pragma once

#include <string>

#include "platform/console.h"
#include "platform/key_decoder.h"
#include "platform/teletype.h"

class PosixConsole : public Console, private ScreenListener {
 public:
  // On standard input's terminal when there is one; else on standard input
  // and output.
  static PosixConsole* Open();

  void Finish(bool afterError) override;
  bool KeysAreTyped() const override { return onTerminal_; }
  bool LinesAreTyped() const override { return onTerminal_ && !drawn_; }

 protected:
  void BeginOperation() override;
  void Flush() override;
  bool FetchKeys(bool wait, std::deque<uint8_t>& codes) override;
  LineRead ReadInputLine(std::string& line) override;
  bool ShowsProgress() const override { return drawn_; }
  int64_t CoarseMilliseconds() override;
  void DrawProgressRow(int row, std::string_view text) override;
  void WriteLineAside(std::string_view text) override;
  void ShowCursorShape(uint8_t startLine, uint8_t endLine) override;

 private:
  // `terminalFd` is read from and drawn on, or printed on when not `drawn`;
  // -1 for none.
  PosixConsole(int terminalFd, bool drawn);

  void CellChanged(int column, int row) override;
  void ScrolledUp() override;
  void Cleared() override;
  void Bell() override;

  void ReadTerminalSize();
  void MoveTerminalCursor(int column, int row);
  void SendColor(uint8_t color);
  void Redraw();
  void Repaint();
  void WriteOutAll(const std::string& bytes);
  int FinalScreenDescriptor() const;

  // What one wait on the input ended with: bytes read, or a timeout that
  // settled what was kept; a signal or a repaint notice the caller looks at
  // first; or the end of the input.
  enum class InputWait { kRead, kInterrupted, kEnded };
  // The terminal's mode for the keys wanted: the key mode, or the line
  // mode for a field's answer where lines are typed.
  void EnterInputMode();
  KeyDecoder& InputDecoder() { return lineModeOn_ ? lineDecoder_ : decoder_; }
  // Arrivals are signalled and none has come since the last look.
  bool NoInputCanHaveCome() const;
  InputWait WaitForInput(bool wait, std::deque<uint8_t>& codes);
  InputWait ReadInput(std::deque<uint8_t>& codes);
  InputWait EndOfInput();
  // Standard input is a file whose position can be set back.
  bool InputIsSeekable() const;

  int terminalFd_;
  int inputFd_;
  bool onTerminal_;
  bool drawn_;
  bool keyModeTried_ = false;
  bool lineModeOn_ = false;
  // A typed line has begun and its end has not been read.
  bool lineUnderWay_ = false;
  bool noColor_ = false;
  // The terminal's background is light, as COLORFGBG tells.
  bool lightBackground_ = false;
  bool finished_ = false;
  bool outputBroken_ = false;
  bool endOfInput_ = false;
  // Arrivals on the input are signalled: no key has come while none is.
  bool arrivalsSignalled_ = false;
  KeyDecoder decoder_;
  KeyDecoder lineDecoder_{true};
  std::string out_;
  Teletype teletype_{model_, out_};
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
