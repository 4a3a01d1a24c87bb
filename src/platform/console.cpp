/*
 * Holds the console logic that the systems share, on top of the hooks they implement. Drawing
 * begins an operation, changes the model and flushes it; writing text and clearing also take a
 * pending break and remove the progress row first. Key codes pass from FetchKeys through the queue
 * codes_ to NextCode, while written answers come whole from ReadInputLine and bypass the queue.
 * The free functions forward to the console given to UseConsole, which must therefore come first;
 * ActOnBreak and the finish function also work without one.
 */
#include "platform/console.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/break_flag.h"
#include "platform/cp437.h"
#include "platform/key_codes.h"
#include "platform/program_end.h"
#include "platform/progress_row.h"

namespace {

Console* activeConsole = nullptr;

// The answer a written line gives a question: its first character.
uint8_t AnswerOfLine(std::string_view line) {
  if (line.empty()) return kEnter;
  if (line == "\x1b") return kEsc;
  char32_t codePoint;
  if (cp437::DecodeUtf8(line, &codePoint) <= 0) return kNoSuchCharacter;
  const int byte = cp437::ByteFor(codePoint);
  // Byte 0 counts as missing too: as a key code, 0 announces an extended key's scan code.
  return byte > 0 ? static_cast<uint8_t>(byte) : kNoSuchCharacter;
}

#ifdef ZUPLAN_WITHOUT_PROGRESS_ROW
// Built so only to measure what the row costs the copy.
constexpr bool kProgressRow = false;
#else
constexpr bool kProgressRow = true;
#endif
// Short copies show nothing new.
constexpr int64_t kProgressDelayMs = 500;
constexpr int64_t kProgressIntervalMs = 200;
// Steps read the clock less often while it stands still between two
// readings, more often again once it moves on by more than this.
constexpr int64_t kClockStepMs = 20;
constexpr int32_t kLongestStride = 64;

void FinishActiveConsole(bool afterError) {
  if (activeConsole) activeConsole->Finish(afterError);
}

}  // namespace

void Console::CheckBreak() {
  // A break that is held back is not cleared: the request stays raised and is taken at the first
  // check once breaks act again.
  if (BreakRequested() && !BreaksHeldBack()) TakeBreak();
}

void Console::TakeBreak(std::string_view diagnostic) {
  ClearBreakRequest();
  HideProgress();
  codes_.clear();
  // Put into the model directly, because WriteText would begin another operation and check for a
  // break again.
  for (char byte : std::string_view("^C\r\n")) model_.Put(static_cast<uint8_t>(byte));
  Flush();
  if (diagnostic.empty()) EndProgram(kExitBreak, EarlyEndLine("interrupted"));
  EndProgram(kExitBreak, diagnostic);
}

void Console::InputEnded() {
  // With a person typing, or no answer named, there is no script to tell, and the usual line for a
  // break serves. TakeBreak does not return, so the next line is for scripts alone.
  if (KeysAreTyped() || awaited_.empty()) TakeBreak();
  TakeBreak(DiagnosticNote("standard input ended before the answer to " + awaited_));
}

void Console::ClearScreen() {
  BeginOperation();
  CheckBreak();
  HideProgress();
  model_.Clear();
  Flush();
}

void Console::SetTextColor(uint8_t color) { model_.SetColor(color); }

void Console::MoveCursor(int column, int row) {
  BeginOperation();
  model_.MoveTo(column, row);
  Flush();
}

void Console::WriteText(std::string_view bytes) {
  BeginOperation();
  CheckBreak();
  HideProgress();
  for (char byte : bytes) model_.Put(static_cast<uint8_t>(byte));
  Flush();
}

void Console::WriteLineEnd() { WriteText("\r\n"); }

bool Console::NextCode(uint8_t* code) {
  for (;;) {
    // A stop and resume while waiting repaints at once, not at the next key.
    BeginOperation();
    CheckBreak();
    if (!codes_.empty()) {
      *code = codes_.front();
      codes_.pop_front();
      return true;
    }
    // Codes that arrive together with the end of input are still handed out first. A wait cut
    // short by a signal leaves the queue empty without ending the input, and the loop goes round
    // to check for a break.
    if (!FetchKeys(true, codes_) && codes_.empty()) return false;
  }
}

uint8_t Console::ReadCode(bool forField) {
  // Set before the wait, so that a FetchKeys that asks FieldKeysWanted sees which kind of key this
  // read is for.
  fieldKeysWanted_ = forField;
  uint8_t code;
  // The end of input ends the program as Ctrl-Break does.
  if (!NextCode(&code)) InputEnded();
  fieldKeysWanted_ = false;
  return code;
}

uint8_t Console::ReadKeyCode() { return ReadCode(true); }

void Console::DropRestOfLine() {
  fieldKeysWanted_ = true;
  uint8_t code;
  // The end of input only stops the dropping here; unlike in ReadCode, it does not end the
  // program.
  while (NextCode(&code) && code != kEnter) {
    // A scan code is no line end, whatever its value.
    if (code == kExtended && !NextCode(&code)) break;
  }
  fieldKeysWanted_ = false;
}

uint8_t Console::ReadAnswerKey() {
  // A question's answer is its line's first character, whole even where the
  // line's end never came.
  return KeysAreTyped() ? ReadCode(false) : AnswerOfLine(TakeWrittenLine(true));
}

std::string Console::TakeWrittenLine(bool unendedTaken) {
  // Declared outside the loop so that bytes read before a signal are kept and the next round
  // appends to them.
  std::string line;
  for (;;) {
    BeginOperation();
    CheckBreak();
    const LineRead read = ReadInputLine(line);
    if (read == LineRead::kInterrupted) continue;
    // If the input ends after "abc" without a line feed, a question takes "abc", but a field's
    // answer ends the program.
    if (read == LineRead::kEnded && (line.empty() || !unendedTaken)) InputEnded();
    break;
  }
  if (atInputStart_ && line.starts_with(cp437::kUtf8ByteOrderMark))
    line.erase(0, cp437::kUtf8ByteOrderMark.size());
  atInputStart_ = false;
  // cmd's echo leaves a blank before the line end, and Windows ends lines
  // with CR LF. A line cut short may hold more after its blanks.
  if (line.size() < kLongestAnswerLine) line.erase(line.find_last_not_of(" \t\r") + 1);
  return line;
}

bool Console::KeyWaiting() {
  BeginOperation();
  CheckBreak();
  if (!KeysAreTyped()) return false;
  if (codes_.empty()) FetchKeys(false, codes_);
  // Checked again because fetching keys can itself raise the request, where Ctrl-Break arrives as
  // a key event.
  CheckBreak();
  return !codes_.empty();
}

void Console::PaceProgress(int64_t done, int64_t total) {
  if (!kProgressRow || !ShowsProgress()) {
    // Where no row can be seen, ShowProgress is left to count down from the largest value, so that
    // its steps cost next to nothing.
    progress_.stepsToClock = INT32_MAX;
    return;
  }
  const int64_t now = CoarseMilliseconds();
  const int64_t since = now - progress_.readMs;
  progress_.readMs = now;
  // While two readings are equal the stride doubles, 1, 2, 4 and so on up to 64. A gap above 20 ms
  // halves it, 64 to 32, but never below 1; a gap of 1 to 20 ms leaves it alone.
  if (since == 0) progress_.stride = std::min(progress_.stride * 2, kLongestStride);
  else if (since > kClockStepMs) progress_.stride = std::max(progress_.stride / 2, 1);
  progress_.stepsToClock = progress_.stride;
  if (done == 0 || progress_.startMs < 0) {
    progress_.startMs = now;
    // Set one interval back, so that the first row waits for the starting delay alone.
    progress_.drawnMs = now - kProgressIntervalMs;
    return;
  }
  const int64_t elapsed = now - progress_.startMs;
  if (elapsed < kProgressDelayMs || now - progress_.drawnMs < kProgressIntervalMs) return;
  // Moved on even if the text proves unchanged, so that the text is built at most once per
  // interval.
  progress_.drawnMs = now;
  std::string text = ProgressRowText(done, total, elapsed);
  if (text == progress_.text) return;
  progress_.text = std::move(text);
  // Remembered because the cursor may have moved by the time HideProgress restores this row.
  progress_.row = model_.Row();
  DrawProgressRow(progress_.row, progress_.text);
}

void Console::TellProgress(int64_t done, int64_t total) {
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - progress_.began);
  WriteLineAside(ProgressRowText(done, total, elapsed.count()));
}

void Console::FreshLineAfterError(bool afterError) {
  // Columns count from 1, so a cursor there is already on a fresh line.
  if (!afterError || model_.Column() == 1) return;
  model_.Put('\r');
  model_.Put('\n');
}

void Console::HideProgress() {
  // The stored text doubles as the sign that a row is shown, so repeated calls draw nothing.
  if (progress_.text.empty()) return;
  progress_.text.clear();
  DrawProgressRow(progress_.row, {});
}

bool Console::KeyCanStillArrive() {
  // A code already queued counts even when the input can give no more.
  return KeysAreTyped() && (!codes_.empty() || InputMayGiveKeys());
}

void Console::SetCursorShape(uint8_t startLine, uint8_t endLine) {
  BeginOperation();
  ShowCursorShape(startLine, endLine);
}

void UseConsole(Console* console) {
  // The pointer is borrowed, not owned: the console must live until the finish function has called
  // it at the program's end.
  activeConsole = console;
  SetFinishFunction(FinishActiveConsole);
}
Console* ActiveConsole() { return activeConsole; }

void ClearScreen() { activeConsole->ClearScreen(); }
void SetTextColor(uint8_t color) { activeConsole->SetTextColor(color); }
void MoveCursor(int column, int row) { activeConsole->MoveCursor(column, row); }
int CursorColumn() { return activeConsole->CursorColumn(); }
int CursorRow() { return activeConsole->CursorRow(); }
void WriteText(std::string_view bytes) { activeConsole->WriteText(bytes); }
void WriteLineEnd() { activeConsole->WriteLineEnd(); }
uint8_t ReadKeyCode() { return activeConsole->ReadKeyCode(); }
void DropRestOfLine() { activeConsole->DropRestOfLine(); }
uint8_t ReadAnswerKey() { return activeConsole->ReadAnswerKey(); }
std::string ReadAnswerLine() { return activeConsole->ReadAnswerLine(); }
void AwaitAnswerTo(std::string_view what) { activeConsole->AwaitAnswerTo(what); }
void SendFinalScreenToStandardError() { activeConsole->SendFinalScreenToStandardError(); }
bool KeyWaiting() { return activeConsole->KeyWaiting(); }
bool KeyCanStillArrive() { return activeConsole->KeyCanStillArrive(); }
void SetCursorShape(uint8_t startLine, uint8_t endLine) {
  activeConsole->SetCursorShape(startLine, endLine);
}
void ShowProgress(int64_t done, int64_t total) { activeConsole->ShowProgress(done, total); }
void TellProgress(int64_t done, int64_t total) { activeConsole->TellProgress(done, total); }
void SayAside(std::string_view line) { activeConsole->SayAside(line); }
bool KeysAreTyped() { return activeConsole->KeysAreTyped(); }
bool LinesAreTyped() { return activeConsole->LinesAreTyped(); }

void ActOnBreak() {
  // Without a console the request stays raised and the caller's work goes on.
  if (activeConsole) activeConsole->CheckBreak();
}
