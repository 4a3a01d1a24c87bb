// A real terminal for tests: a tmux server of its own, one window (80 x 25
// unless told) running a plain shell in a given directory. The server's
// socket lies in a temporary folder of the terminal's own; the server is
// stopped and the folder removed when the terminal goes, or when the test
// process dies before that.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "support/files.h"

class TmuxTerminal {
 public:
  explicit TmuxTerminal(const std::string& directory, int columns = 80, int rows = 25);
  ~TmuxTerminal();
  TmuxTerminal(const TmuxTerminal&) = delete;
  TmuxTerminal& operator=(const TmuxTerminal&) = delete;

  // Text typed as it stands.
  void Type(const std::string& text);
  // tmux key names: Enter, Escape, Home, BSpace, DC, IC, C-c ...
  void Keys(const std::vector<std::string>& names);
  // Raw bytes, as another terminal would send them (an escape sequence).
  void SendBytes(const std::string& bytes);
  // Raw bytes in pieces, each a few milliseconds (`pauseMs` and a little
  // more) after the one before, as a slow line delivers them.
  void SendBytesInPieces(const std::vector<std::string>& pieces, int pauseMs);

  // The screen's rows as text; with colours, tmux's SGR codes kept.
  std::string Screen() const;
  std::string ScreenWithColors() const;
  std::string Row(int row) const;  // 1-based, trailing blanks removed

  // Waits until the screen holds `text`; false after the timeout.
  bool WaitFor(const std::string& text, int timeoutMs = 10000) const;
  // Waits until row `row` is `text` and nothing more: a row that merely
  // holds it may still be on its way there, its last keys not yet taken.
  bool WaitForRow(int row, const std::string& text, int timeoutMs = 10000) const;

  // Starts `program` (the built binary, or a copy of it) from the shell,
  // each argument passed as it stands. The one way tests start it: its
  // process id is then known (ProgramId), and once it ends its exit code
  // appears on the screen as "EXIT=n" (WaitForExit).
  void StartProgram(const std::string& program, const std::vector<std::string>& arguments);
  // The process id of the program last started; -1 when it is not known
  // after the timeout.
  pid_t ProgramId(int timeoutMs = 5000) const;

  // Runs a command line in the shell and, once it ends, its exit code
  // appears on the screen as "EXIT=n".
  void RunCommand(const std::string& commandLine);
  // Waits for the "EXIT=n" of RunCommand; -1 after the timeout.
  int WaitForExit(int timeoutMs = 20000) const;
  // Switches to a shell without a line editor, which keeps no terminal modes
  // of its own, so the modes and bytes seen are the program's; then logs
  // every byte sent to the terminal into `logPath`. False when the shell did
  // not come up.
  bool UsePlainShellAndLog(const std::string& logPath);
  // The log of LogOutput once it holds `text` (the log trails the screen);
  // what it holds after the timeout otherwise.
  std::string LogHolding(const std::string& path, const std::string& text,
                         int timeoutMs = 5000) const;
  // Whether the terminal is back in canonical mode with echo: asked of stty
  // in the shell, after the program has ended.
  bool TerminalIsCooked();
  // From now on every byte written to the terminal is appended to the file.
  void LogOutput(const std::string& path);
  // The window takes a new size; the programs on it are told (SIGWINCH).
  void Resize(int columns, int rows);
  // The terminal device the shell and its programs run on (/dev/pts/N).
  std::string DevicePath() const;

 private:
  std::string Tmux(const std::string& arguments) const;
  void StopServer();

  TempDir home_;  // the socket, and the program's process id
  std::string socket_;
  pid_t serverPid_ = -1;
};

// Whether tmux can be run here.
bool TmuxAvailable();

// WaitForRow as an assertion: on failure, the row and the screen as they are.
::testing::AssertionResult RowBecomes(const TmuxTerminal& terminal, int row,
                                      const std::string& text, int timeoutMs = 10000);
