#include <cstdlib>
#include <string_view>

#include "platform/console.h"
#include "platform/posix/drawn_terminal_console.h"
#include "platform/posix/keyboard_terminal.h"
#include "platform/posix/piped_console.h"
#include "platform/posix/terminal_session.h"
#include "platform/posix/typed_lines_console.h"

namespace {

// Whether the terminal named in TERM can be drawn on: unset, empty or dumb,
// it only prints text line after line.
bool TerminalCanBeDrawnOn() {
  const char* name = std::getenv("TERM");
  return name != nullptr && *name != '\0' && std::string_view(name) != "dumb";
}

Console* OpenConsole() {
  dev_t device = 0;
  const int terminal = OpenKeyboardTerminal(&device);
  if (terminal < 0) return new PipedConsole();
  const bool drawn = TerminalCanBeDrawnOn();
  StartTerminalSession(terminal, drawn);
  if (drawn) return new DrawnTerminalConsole(terminal, device);
  return new TypedLinesConsole(terminal, device);
}

}  // namespace

// Standard input's terminal, drawn on or given lines of text; standard input
// and output when it is no terminal.
void StartConsole() {
  CatchBreakSignal();
  UseConsole(OpenConsole());
}
