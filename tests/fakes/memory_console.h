// A console with no terminal behind it, for tests: keys come from a script,
// and the screen can be read cell by cell.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/console.h"

class MemoryConsole : public Console {
 public:
  MemoryConsole() : Console(25) { model_.SetListener(&bellCounter_); }

  // Key codes to be read, in order; an extended key is 0 and its scan code.
  void AddKeys(std::string_view codes);
  void AddKeys(std::initializer_list<uint8_t> codes);
  // Runs before every KeyWaiting, so a test can make a key arrive mid-copy.
  void OnKeyPoll(std::function<void()> poll) { onKeyPoll_ = std::move(poll); }
  // Runs as each key is waited for (a question's answer, a field's key).
  void OnKeyWait(std::function<void()> wait) { onKeyWait_ = std::move(wait); }

  int KeyPolls() const { return keyPolls_; }
  int Bells() const { return bells_; }
  bool Finished() const { return finished_; }
  bool FinishedAfterError() const { return finishedAfterError_; }
  std::pair<uint8_t, uint8_t> CursorShape() const { return cursorShape_; }
  const std::vector<std::pair<uint8_t, uint8_t>>& CursorShapesSet() const { return shapesSet_; }

  // The row's text with its trailing blanks removed.
  std::string Row(int row) const;
  uint8_t ColorAt(int column, int row) const { return Screen().At(column, row).color; }

  void Finish(bool afterError) override;
  bool KeysAreTyped() const override { return keysAreTyped_; }
  // Answers written by a script, with nobody to see the screen: what
  // AddKeys adds are then the bytes of standard input.
  void GiveKeysAsScript() { keysAreTyped_ = false; }
  // The bytes of standard input not read yet.
  std::string InputLeft() const { return {script_.begin(), script_.end()}; }
  bool LinesAreTyped() const override { return linesAreTyped_; }
  // Each field's answer typed as a line, as on a terminal that cannot be
  // drawn on.
  void GiveKeysAsTypedLines() { linesAreTyped_ = true; }
  // No key comes after those already added, as with standard input at its
  // end.
  void EndInput() { inputEnded_ = true; }

  // The progress row as a terminal shows it, against a clock the test moves.
  void ShowProgressAsATerminalDoes() { showsProgress_ = true; }
  void AdvanceClock(int64_t milliseconds) { clockMs_ += milliseconds; }
  int ClockReads() const { return clockReads_; }
  // What the row shows now, and on which row; empty while none is shown.
  const std::string& ProgressText() const { return progressText_; }
  int ProgressRowNumber() const { return progressRow_; }
  // Every text the row has shown, in order.
  const std::vector<std::string>& ProgressShown() const { return progressShown_; }
  // Every line written beside the screen (progress asked for from outside,
  // a typed line refused), in order.
  const std::vector<std::string>& LinesAside() const { return linesAside_; }

 protected:
  bool FetchKeys(bool wait, std::deque<uint8_t>& codes) override;
  LineRead ReadInputLine(std::string& line) override;
  void ShowCursorShape(uint8_t startLine, uint8_t endLine) override;
  bool InputMayGiveKeys() const override { return !inputEnded_ || !script_.empty(); }
  bool ShowsProgress() const override { return showsProgress_; }
  int64_t CoarseMilliseconds() override;
  void DrawProgressRow(int row, std::string_view text) override;
  void WriteLineAside(std::string_view text) override { linesAside_.emplace_back(text); }

 private:
  class BellCounter : public ScreenListener {
   public:
    explicit BellCounter(int& bells) : bells_(bells) {}
    void CellChanged(int, int) override {}
    void ScrolledUp() override {}
    void Cleared() override {}
    void Bell() override { ++bells_; }

   private:
    int& bells_;
  };

  std::deque<uint8_t> script_;
  std::function<void()> onKeyPoll_;
  std::function<void()> onKeyWait_;
  int keyPolls_ = 0;
  int bells_ = 0;
  BellCounter bellCounter_{bells_};
  bool finished_ = false;
  bool keysAreTyped_ = true;
  bool linesAreTyped_ = false;
  bool inputEnded_ = false;
  bool showsProgress_ = false;
  int64_t clockMs_ = 100000;
  int clockReads_ = 0;
  std::string progressText_;
  int progressRow_ = 0;
  std::vector<std::string> progressShown_;
  std::vector<std::string> linesAside_;
  bool finishedAfterError_ = false;
  std::pair<uint8_t, uint8_t> cursorShape_{13, 14};
  std::vector<std::pair<uint8_t, uint8_t>> shapesSet_;
};
