#include "platform/console.h"

#include "platform/break_flag.h"
#include "platform/program_end.h"

namespace {
Console* activeConsole = nullptr;

void FinishActiveConsole(bool afterError) {
  if (activeConsole) activeConsole->Finish(afterError);
}
}  // namespace

void Console::CheckBreak() {
  if (BreakRequested()) TakeBreak();
}

void Console::TakeBreak() {
  ClearBreakRequest();
  codes_.clear();
  for (uint8_t byte : std::string_view("^C\r\n")) model_.Put(byte);
  Flush();
  EndProgram(255);
}

void Console::ClearScreen() {
  BeginOperation();
  CheckBreak();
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
  for (char byte : bytes) model_.Put(static_cast<uint8_t>(byte));
  Flush();
}

void Console::WriteLineEnd() { WriteText("\r\n"); }

uint8_t Console::ReadKeyCode() {
  for (;;) {
    // A stop and resume while waiting repaints at once, not at the next key.
    BeginOperation();
    CheckBreak();
    if (!codes_.empty()) {
      uint8_t code = codes_.front();
      codes_.pop_front();
      return code;
    }
    // The end of input ends the program as Ctrl-Break does.
    if (!FetchKeys(true, codes_) && codes_.empty()) TakeBreak();
  }
}

bool Console::KeyWaiting() {
  BeginOperation();
  CheckBreak();
  if (codes_.empty()) FetchKeys(false, codes_);
  CheckBreak();
  return !codes_.empty();
}

bool Console::KeyCanStillArrive() { return !codes_.empty() || InputMayGiveKeys(); }

void Console::SetCursorShape(uint8_t startLine, uint8_t endLine) {
  BeginOperation();
  ShowCursorShape(startLine, endLine);
}

void UseConsole(Console* console) {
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
bool KeyWaiting() { return activeConsole->KeyWaiting(); }
bool KeyCanStillArrive() { return activeConsole->KeyCanStillArrive(); }
void CheckBreak() { activeConsole->CheckBreak(); }
void SetCursorShape(uint8_t startLine, uint8_t endLine) {
  activeConsole->SetCursorShape(startLine, endLine);
}
bool KeysAreTyped() { return activeConsole->KeysAreTyped(); }
