#include "platform/console.h"
#include "platform/windows/break_event.h"
#include "platform/windows/piped_console.h"
#include "platform/windows/windows_console.h"

// The console's window when standard input is the console; standard input
// and output otherwise.
void StartConsole() {
  CatchBreakEvents();
  Console* console = WindowsConsole::Open();
  if (!console) console = new PipedConsole();
  UseConsole(console);
}
