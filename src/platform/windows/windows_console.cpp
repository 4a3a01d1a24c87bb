#include "platform/windows/windows_console.h"

#include <algorithm>

#include "platform/break_flag.h"
#include "platform/cp437.h"
#include "platform/program_end.h"
#include "platform/windows/break_event.h"
#include "platform/windows/final_screen_output.h"
#include "platform/windows/key_events.h"
#include "platform/windows/system_errors.h"

namespace {

// Keys one by one, unseen and unprocessed (Ctrl-C arrives as a key); no
// window or mouse events. Quick edit stays as the user set it.
DWORD ProgramInputMode(DWORD saved) {
  return ENABLE_EXTENDED_FLAGS | (saved & (ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE));
}

constexpr int kRecordsAtOnce = 64;
constexpr WORD kBackgroundBits = BACKGROUND_RED | BACKGROUND_GREEN | BACKGROUND_BLUE;

}  // namespace

WindowsConsole* WindowsConsole::Open() {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode;
  if (input == nullptr || input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode)) {
    return nullptr;
  }
  // The console's own screen, whatever standard output is.
  HANDLE output =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (output == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(output, &info)) {
    if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
    return nullptr;
  }
  return new WindowsConsole(input, output, info);
}

WindowsConsole::WindowsConsole(HANDLE input, HANDLE output, const CONSOLE_SCREEN_BUFFER_INFO& info)
    : Console(info.srWindow.Bottom - info.srWindow.Top + 1),
      input_(input),
      output_(output),
      savedAttributes_(info.wAttributes),
      top_(info.srWindow.Top),
      bufferWidth_(info.dwSize.X),
      // The colours of the character under the cursor, without blinking.
      background_(info.wAttributes & kBackgroundBits),
      dirtyRows_(static_cast<size_t>(model_.Rows()) + 1, false) {
  // Colours are off for whoever sets NO_COLOR, unless it is empty.
  wchar_t value[2];
  noColor_ = GetEnvironmentVariableW(L"NO_COLOR", value, 2) > 0;
  GetConsoleMode(input_, &savedInputMode_);
  GetConsoleCursorInfo(output_, &savedCursor_);
  SetConsoleMode(input_, ProgramInputMode(savedInputMode_));
  model_.SetListener(this);
}

WORD WindowsConsole::AttributeOf(uint8_t color) const {
  // The colour number is the PC's attribute; its blink bit shows as a
  // bright background, the nearest the console has. With NO_COLOR every
  // colour is the console's own.
  if (noColor_) return savedAttributes_ & (kBackgroundBits | 0x0F);
  WORD attribute = background_ | (color & 0x0F);
  if (color & 0x80) attribute |= BACKGROUND_INTENSITY;
  return attribute;
}

void WindowsConsole::CellChanged(int, int row) { dirtyRows_[static_cast<size_t>(row)] = true; }

void WindowsConsole::ScrolledUp() { std::fill(dirtyRows_.begin(), dirtyRows_.end(), true); }

void WindowsConsole::Cleared() {
  clearPending_ = true;
  std::fill(dirtyRows_.begin(), dirtyRows_.end(), true);
}

void WindowsConsole::Bell() { bellPending_ = true; }

void WindowsConsole::CheckOutput(BOOL succeeded) {
  if (succeeded || outputBroken_ || finished_) return;  // the end goes on regardless
  outputBroken_ = true;
  FailWritingStream(LastErrno(), "console");
}

void WindowsConsole::ClearWindow() {
  // Beyond the 80 columns too, so nothing of what stood there is left.
  DWORD cells = static_cast<DWORD>(bufferWidth_) * static_cast<DWORD>(model_.Rows());
  COORD origin{0, top_};
  DWORD done;
  CheckOutput(FillConsoleOutputCharacterW(output_, L' ', cells, origin, &done));
  CheckOutput(
      FillConsoleOutputAttribute(output_, AttributeOf(model_.Color()), cells, origin, &done));
}

void WindowsConsole::WriteRow(int row) {
  const SHORT width = static_cast<SHORT>(std::min<int>(ScreenModel::kColumns, bufferWidth_));
  CHAR_INFO cells[ScreenModel::kColumns];
  for (int column = 1; column <= width; ++column) {
    const ScreenCell& cell = model_.At(column, row);
    cells[column - 1].Char.UnicodeChar = static_cast<WCHAR>(cp437::Glyph(cell.character));
    cells[column - 1].Attributes = AttributeOf(cell.color);
  }
  const SHORT y = static_cast<SHORT>(top_ + row - 1);
  SMALL_RECT area{0, y, static_cast<SHORT>(width - 1), y};
  CheckOutput(WriteConsoleOutputW(output_, cells, COORD{width, 1}, COORD{0, 0}, &area));
}

void WindowsConsole::DrawProgressRow(int row, std::string_view text) {
  if (outputBroken_ || finished_) return;
  if (text.empty()) {
    WriteRow(row);
    return;
  }
  // Centred as the status line above it, in ordinary colour, over a blank
  // row, and cut at the window's edge.
  const int width = std::min<int>(ScreenModel::kColumns, bufferWidth_);
  const int length = std::min<int>(static_cast<int>(text.size()), width);
  const int column = std::max(1, (width + 2 - length) / 2);
  CHAR_INFO cells[ScreenModel::kColumns];
  for (int at = 1; at <= width; ++at) {
    const bool inText = at >= column && at < column + length;
    cells[at - 1].Char.UnicodeChar =
        inText ? static_cast<WCHAR>(text[static_cast<size_t>(at - column)]) : L' ';
    cells[at - 1].Attributes = AttributeOf(7);
  }
  const SHORT y = static_cast<SHORT>(top_ + row - 1);
  SMALL_RECT area{0, y, static_cast<SHORT>(width - 1), y};
  CheckOutput(
      WriteConsoleOutputW(output_, cells, COORD{static_cast<SHORT>(width), 1}, COORD{0, 0}, &area));
}

void WindowsConsole::PlaceCursor() {
  SHORT x = static_cast<SHORT>(std::min<int>(model_.Column() - 1, bufferWidth_ - 1));
  SHORT y = static_cast<SHORT>(top_ + model_.Row() - 1);
  CheckOutput(SetConsoleCursorPosition(output_, COORD{x, y}));
}

void WindowsConsole::Flush() {
  if (outputBroken_) return;
  if (clearPending_) {
    clearPending_ = false;
    ClearWindow();
  }
  for (int row = 1; row <= model_.Rows(); ++row) {
    if (!dirtyRows_[static_cast<size_t>(row)]) continue;
    dirtyRows_[static_cast<size_t>(row)] = false;
    WriteRow(row);
  }
  PlaceCursor();
  if (bellPending_) {
    bellPending_ = false;
    DWORD done;
    WriteConsoleW(output_, L"\a", 1, &done, nullptr);
  }
}

void WindowsConsole::ShowCursorShape(uint8_t startLine, uint8_t endLine) {
  // The console knows the share of the cell's 16 lines that the cursor fills.
  int lines = endLine >= startLine ? endLine - startLine + 1 : 16;
  CONSOLE_CURSOR_INFO cursor{static_cast<DWORD>(std::clamp(lines * 100 / 16, 1, 100)), TRUE};
  SetConsoleCursorInfo(output_, &cursor);
}

DWORD WindowsConsole::WaitForInput(bool wait) const {
  // The input is signalled while events wait; the test between two
  // blocks of a copy is this one call while none has come. (Wine's
  // console on a terminal looks at the terminal only for a wait, not
  // for a count of events.)
  HANDLE objects[2] = {input_, BreakEvent()};
  DWORD count = wait && objects[1] ? 2 : 1;
  return WaitForMultipleObjects(count, objects, FALSE, wait ? INFINITE : 0);
}

WindowsConsole::EventsRead WindowsConsole::ReadKeyEvents(DWORD waiting,
                                                         std::deque<uint8_t>& codes) {
  INPUT_RECORD records[kRecordsAtOnce];
  DWORD read = 0;
  if (!ReadConsoleInputW(input_, records, std::min<DWORD>(waiting, kRecordsAtOnce), &read)) {
    return EventsRead::kFailed;
  }
  for (DWORD i = 0; i < read; ++i) {
    if (records[i].EventType != KEY_EVENT) continue;  // focus and menu events
    if (TranslateKeyEvent(records[i].Event.KeyEvent, codes) == KeyEventMeaning::kBreak) {
      return EventsRead::kBreak;
    }
  }
  return EventsRead::kKeys;
}

bool WindowsConsole::FetchKeys(bool wait, std::deque<uint8_t>& codes) {
  const size_t before = codes.size();
  for (;;) {
    if (BreakRequested()) return true;
    DWORD woken = WaitForInput(wait);
    if (woken == WAIT_TIMEOUT || woken == WAIT_OBJECT_0 + 1) return true;
    if (woken != WAIT_OBJECT_0) return false;
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(input_, &waiting)) return false;
    if (waiting == 0) {
      if (!wait) return true;
      continue;
    }
    EventsRead read = ReadKeyEvents(waiting, codes);
    if (read == EventsRead::kFailed) return false;
    if (read == EventsRead::kBreak) {
      RequestBreak();
      return true;
    }
    if (codes.size() > before || !wait) return true;
  }
}

void WindowsConsole::Finish(bool afterError) {
  if (finished_) return;
  // Gone before the cursor moves on: an error report stands on its row.
  HideProgress();
  finished_ = true;
  FreshLineAfterError(afterError);
  Flush();
  SetConsoleMode(input_, savedInputMode_);
  SetConsoleCursorInfo(output_, &savedCursor_);
  SetConsoleTextAttribute(output_, savedAttributes_);
  // Standard output sent elsewhere gets the screen as text too.
  WriteFinalScreenOut(model_, true, FinalScreenGoesToStandardError(), afterError);
}
