#include "platform/windows/break_event.h"

#include <windows.h>

#include "platform/break_flag.h"

namespace {

HANDLE breakEvent = nullptr;

BOOL WINAPI OnControlEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  RequestBreak();
  if (breakEvent) SetEvent(breakEvent);
  return TRUE;  // the program ends itself, at its next key read or write
}

}  // namespace

void CatchBreakEvents() {
  breakEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnControlEvent, TRUE);
}

void* BreakEvent() { return breakEvent; }
