// The text console the program draws on and reads keys from: an 80-column
// screen kept in a ScreenModel, and the PC's key codes. Each system's
// consoles, and the tests' in-memory one, implement the few hooks at the
// bottom: on POSIX the terminal drawn on, the terminal printed on line by
// line, and standard input that is no terminal; on Windows the console's
// window, and standard input that is no console.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/progress_request.h"
#include "platform/screen_model.h"

class Console {
 public:
  virtual ~Console() = default;

  void ClearScreen();
  void SetTextColor(uint8_t color);
  void MoveCursor(int column, int row);
  int CursorColumn() const { return model_.Column(); }
  int CursorRow() const { return model_.Row(); }
  void WriteText(std::string_view bytes);
  void WriteLineEnd();
  // Waits for a key of a field's answer; an extended key gives 0 and then
  // its scan code. Where answers are typed as lines, the keys of the line
  // follow one another up to its Enter.
  uint8_t ReadKeyCode();
  // Drops the rest of a field's answer, up to its Enter.
  void DropRestOfLine();
  // Waits for the answer to a question. Typed, it is one key, as
  // ReadKeyCode gives it. Written (KeysAreTyped false), it is the first
  // character of a line in code page 437 (255 for one the code page
  // lacks), an empty line giving Enter and a line of Esc alone Esc; the
  // rest of the line goes with it.
  uint8_t ReadAnswerKey();
  // Where answers are written, not typed: the next line of standard input
  // as written, read up to its line feed and not a byte further, so that
  // what follows stays for the next reader. A byte-order mark at the
  // input's start, the line feed, and blanks and a carriage return before
  // it are not part of it. The end of input ends the program as Ctrl-Break
  // does, also after a last line without its line feed: that one may have
  // been cut short. A line cut at kLongestAnswerLine bytes is given as it
  // was cut, blanks and all.
  std::string ReadAnswerLine() { return TakeWrittenLine(false); }
  // Names the answer the next keys give, as the caller asks for it
  // ("CUANTO"), for the line that tells where a script's input ended before
  // it; empty for none. It stays until named again.
  void AwaitAnswerTo(std::string_view what) { awaited_ = what; }
  // Whether a key is waiting, without waiting for one. Only a keyboard
  // gives keys: never where answers are written.
  bool KeyWaiting();
  // Whether a key can still come: never where answers are written.
  bool KeyCanStillArrive();
  void SetCursorShape(uint8_t startLine, uint8_t endLine);
  // A copy has moved `done` of `total` bytes; called once per step of the
  // copy (a block, a large step, a run of the system's copy, a hole
  // passed), 0 first. On a terminal, once the copy has run for half a second, the row
  // below the cursor's tells how far it has come, redrawn at most five
  // times a second and only when it changes. The row is no part of the
  // screen: anything drawn after it takes it away first. A request for
  // progress from outside (ProgressAsked) is answered here, with a line.
  void ShowProgress(int64_t done, int64_t total) {
    if (done == 0) progress_.began = std::chrono::steady_clock::now();
    if (ProgressAsked()) TellProgress(done, total);
    // Most steps only count down: the clock is looked at every few
    // milliseconds, however fast they pass.
    if (--progress_.stepsToClock > 0) return;
    PaceProgress(done, total);
  }
  // Someone asked how far the copy has come: `done` of
  // `total` bytes, in the progress row's words, as one line beside the
  // screen, unless the row shows it already.
  void TellProgress(int64_t done, int64_t total);
  // One line for the person at a terminal that cannot be drawn on, among the
  // screen's lines there (standard error, where that is elsewhere).
  void SayAside(std::string_view line) { WriteLineAside(line); }

  // The job's data go into standard output's file: the final screen, written
  // out as text when the program ends, goes to standard error instead.
  void SendFinalScreenToStandardError() { finalScreenToError_ = true; }

  // The program ends: the terminal gets its own modes back. After a
  // run-time error the cursor first goes to a fresh line.
  virtual void Finish(bool afterError) = 0;

  const ScreenModel& Screen() const { return model_; }

  // Whether a person types the keys and sees what they do (a terminal), or
  // a script writes its answers as lines, unseen.
  virtual bool KeysAreTyped() const { return true; }
  // Whether a person types each field's answer as a line, with the
  // terminal's own line editing: a terminal that cannot be drawn on. The
  // questions and the copy still take single keys.
  virtual bool LinesAreTyped() const { return false; }

 protected:
  explicit Console(int rows) : model_(rows) {}

  // Called first in every operation, and after every write or move.
  virtual void BeginOperation() {}
  virtual void Flush() {}
  // Moves the codes of keys that have arrived into `codes`. With `wait`, it
  // blocks until some arrive or a signal interrupts. False at end of input.
  virtual bool FetchKeys(bool wait, std::deque<uint8_t>& codes) = 0;
  // Where answers are written: appends the bytes of standard input to
  // `line` up to its next line feed, which is read and not kept, and not a
  // byte further; or up to kLongestAnswerLine bytes, far more than any
  // answer takes. kInterrupted when a signal cut the wait short (`line`
  // keeps what came), kEnded at the end of input.
  static constexpr size_t kLongestAnswerLine = 4096;
  enum class LineRead { kLine, kInterrupted, kEnded };
  virtual LineRead ReadInputLine(std::string& line) {
    (void)line;
    return LineRead::kEnded;
  }
  virtual void ShowCursorShape(uint8_t startLine, uint8_t endLine) = 0;
  // Whether the keys wanted are a field's answer, not a question's or the
  // copy's.
  bool FieldKeysWanted() const { return fieldKeysWanted_; }
  // Whether the input may give keys beyond those fetched.
  virtual bool InputMayGiveKeys() const { return true; }
  // Whether a progress row can be seen: a terminal.
  virtual bool ShowsProgress() const { return false; }
  // Milliseconds from a fixed point, read without entering the system.
  virtual int64_t CoarseMilliseconds() { return 0; }
  // Shows `text` on `row` over what the screen holds there; an empty text
  // shows the row as the screen holds it again.
  virtual void DrawProgressRow(int row, std::string_view text) {
    (void)row;
    (void)text;
  }
  // Writes a line of TellProgress or SayAside where whoever asked, or the
  // person at the screen, reads it; nowhere by default.
  virtual void WriteLineAside(std::string_view text) { (void)text; }
  // Takes the progress row away before anything else is drawn.
  void HideProgress();
  // As the program ends after a run-time error: the screen's cursor goes to
  // a fresh line, where the error report stands.
  void FreshLineAfterError(bool afterError);
  // The progress row is gone already (the whole screen was drawn again).
  void ForgetProgressRow() { progress_.text.clear(); }
  bool FinalScreenGoesToStandardError() const { return finalScreenToError_; }

  ScreenModel model_;

 private:
  // Ctrl-Break: "^C", a line end, exit code 255; `diagnostic`, when given,
  // goes to standard error, else what the file written holds.
  [[noreturn]] void TakeBreak(std::string_view diagnostic = {});
  // The input ended while a key was waited for: as Ctrl-Break, and a script
  // is told which answer it did not give.
  [[noreturn]] void InputEnded();
  // Takes a Ctrl-Break that was pressed, unless breaks are held back.
  void CheckBreak();
  friend void ActOnBreak();
  // ReadAnswerLine; a last line without its line feed is taken too, where
  // `unendedTaken`.
  std::string TakeWrittenLine(bool unendedTaken);
  // The next code, waiting for it; false at the end of input.
  bool NextCode(uint8_t* code);
  // The next code, for a field or not; the end of input ends the program.
  uint8_t ReadCode(bool forField);
  void PaceProgress(int64_t done, int64_t total);

  std::deque<uint8_t> codes_;
  bool fieldKeysWanted_ = false;
  bool finalScreenToError_ = false;
  // No written line has been read yet: a byte-order mark may open it.
  bool atInputStart_ = true;
  std::string awaited_;
  struct ProgressRow {
    int32_t stepsToClock = 1;  // steps till the clock is read again
    int32_t stride = 1;        // steps from one reading of the clock to the next
    int64_t readMs = 0;        // the clock when last read
    int64_t startMs = -1;      // when the copy began, -1 before
    // When the copy began, for a line asked for: the coarse clock above is
    // never read where no row is shown.
    std::chrono::steady_clock::time_point began = std::chrono::steady_clock::now();
    int64_t drawnMs = 0;
    int row = 0;
    std::string text;  // as shown, empty while none is
  } progress_;
};

// The process-wide console.
void UseConsole(Console* console);
Console* ActiveConsole();
// Opens the real console: standard input's terminal or console window, or
// standard input and output when it is neither.
void StartConsole();

void ClearScreen();
void SetTextColor(uint8_t color);
void MoveCursor(int column, int row);
int CursorColumn();
int CursorRow();
void WriteText(std::string_view bytes);
void WriteLineEnd();
uint8_t ReadKeyCode();
void DropRestOfLine();
uint8_t ReadAnswerKey();
std::string ReadAnswerLine();
void AwaitAnswerTo(std::string_view what);
bool KeyWaiting();
bool KeyCanStillArrive();
void SetCursorShape(uint8_t startLine, uint8_t endLine);
void ShowProgress(int64_t done, int64_t total);
void TellProgress(int64_t done, int64_t total);
void SayAside(std::string_view line);
bool KeysAreTyped();
bool LinesAreTyped();
void SendFinalScreenToStandardError();

// A file operation that waited was interrupted, or a copy that looks at
// no key comes to its next step: a Ctrl-Break pressed ends the program here
// as at a key read or write; otherwise this returns and the work goes on.
void ActOnBreak();
