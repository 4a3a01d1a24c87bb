/*
 * Drives a private tmux server by running tmux commands through the shell. Tmux builds such a
 * command and Capture returns what it prints; typing, keys and raw bytes go in this way, and the
 * screen waits capture again and again until they see what they want or time runs out.
 * StartProgram leaves the process id in a file for ProgramId and, through RunCommand, an EXIT=
 * line on the screen for WaitForExit.
 */
#include "support/tmux_terminal.h"

#include "support/files.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace {

// Makes one shell word of a text. A single quote cannot stand inside single quotes, so it closes
// them, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  return quoted + "'";
}

// A command that cannot start and one that prints nothing both give an empty string; the exit
// status is dropped.
std::string Capture(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), n);
  pclose(pipe);
  return output;
}

}  // namespace

bool TmuxAvailable() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

TmuxTerminal::TmuxTerminal(const std::string& directory, int columns, int rows)
    : socket_(home_ / "tmux.sock") {
  // No configuration file and an almost empty environment keep the host's settings out, and the
  // fixed prompt is what the constructor waits for below.
  Tmux("-f /dev/null new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
       " -c " + Quote(directory) +
       " 'env -i PATH=/usr/bin:/bin TERM=tmux-256color LANG=C.UTF-8 PS1=\"$ \" bash --norc "
       "--noprofile'");
  // Empty output gives 0, which makes StopServer leave out the wait and the kill.
  serverPid_ = std::atoi(Tmux("display-message -p '#{pid}'").c_str());
  Tmux("set-option -g status off");
  WaitFor("$", 5000);
}

TmuxTerminal::~TmuxTerminal() { StopServer(); }

void TmuxTerminal::StopServer() {
  Tmux("kill-server");
  if (serverPid_ <= 0) return;
  // The server is not this process's child: it is gone once it is no
  // longer there or only a zombie waiting for its reaper.
  auto gone = [this] {
    std::string stat = ReadFile("/proc/" + std::to_string(serverPid_) + "/stat");
    size_t state = stat.rfind(')');
    return kill(serverPid_, 0) != 0 ||
           (state != std::string::npos && stat.compare(state, 3, ") Z") == 0);
  };
  // The server gets two seconds to go by itself before SIGKILL.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!gone() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!gone()) kill(serverPid_, SIGKILL);
}

std::string TmuxTerminal::Tmux(const std::string& arguments) const {
  return Capture("tmux -u -S " + Quote(socket_) + " " + arguments + " 2>/dev/null");
}

// With -l a word such as Enter is typed as letters, and after -- a text that begins with a dash is
// no option.
void TmuxTerminal::Type(const std::string& text) { Tmux("send-keys -l -- " + Quote(text)); }

void TmuxTerminal::Keys(const std::vector<std::string>& names) {
  std::string arguments = "send-keys";
  for (const auto& name : names) arguments += " " + name;
  Tmux(arguments);
}

void TmuxTerminal::SendBytes(const std::string& bytes) { SendBytesInPieces({bytes}, 0); }

void TmuxTerminal::SendBytesInPieces(const std::vector<std::string>& pieces, int pauseMs) {
  // One command list, so that the pauses are the server's own and no
  // client's start-up adds to them.
  char pause[64];
  // Seconds and padded milliseconds: 1050 gives sleep 1.050.
  std::snprintf(pause, sizeof pause, " \\; run-shell 'sleep %d.%03d' \\; ", pauseMs / 1000,
                pauseMs % 1000);
  std::string arguments;
  char hex[4];
  for (const std::string& piece : pieces) {
    if (!arguments.empty()) arguments += pause;
    arguments += "send-keys -H";
    for (char c : piece) {
      // Space, two digits and the terminator fill the four bytes; the cast keeps a byte such as
      // 0xC3 from being sign-extended to ffffffc3.
      std::snprintf(hex, sizeof hex, " %02x", static_cast<unsigned char>(c));
      arguments += hex;
    }
  }
  Tmux(arguments);
}

std::string TmuxTerminal::Screen() const { return Tmux("capture-pane -p"); }
std::string TmuxTerminal::ScreenWithColors() const { return Tmux("capture-pane -p -e"); }

std::string TmuxTerminal::Row(int row) const {
  std::istringstream lines(Screen());
  std::string line;
  for (int i = 1; std::getline(lines, line); ++i) {
    if (i == row) {
      // In a row of blanks alone nothing is found, npos + 1 is 0, and the whole row is erased.
      line.erase(line.find_last_not_of(' ') + 1);
      return line;
    }
  }
  return {};
}

bool TmuxTerminal::WaitFor(const std::string& text, int timeoutMs) const {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (Screen().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool TmuxTerminal::WaitForRow(int row, const std::string& text, int timeoutMs) const {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (Row(row) == text) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

::testing::AssertionResult RowBecomes(const TmuxTerminal& terminal, int row,
                                      const std::string& text, int timeoutMs) {
  if (terminal.WaitForRow(row, text, timeoutMs)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "row " << row << " is \"" << terminal.Row(row) << "\"\n"
                                       << terminal.Screen();
}

void TmuxTerminal::StartProgram(const std::string& program,
                                const std::vector<std::string>& arguments) {
  // The words after the script below become $0, the id file, and $@, the program with its
  // arguments. exec keeps the process id, so the number written is the program's own.
  const std::string idFile = home_ / "program.pid";
  // An id left by an earlier start would otherwise be taken for this program's.
  unlink(idFile.c_str());
  // The shell's child tells its process id, then becomes the program.
  std::string line =
      "sh -c 'echo $$ > \"$0\"; exec \"$@\"' " + Quote(idFile) + " " + Quote(program);
  for (const std::string& argument : arguments) {
    line += ' ';
    line += Quote(argument);
  }
  RunCommand(line);
}

pid_t TmuxTerminal::ProgramId(int timeoutMs) const {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Whole once the line ends.
    std::string id = ReadFile(home_ / "program.pid");
    if (!id.empty() && id.back() == '\n') return static_cast<pid_t>(std::atoi(id.c_str()));
    // Looked at only after the read, so the file is read once even with a timeout of 0.
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void TmuxTerminal::RunCommand(const std::string& commandLine) {
  Type(commandLine + "; echo EXIT=$?");
  Keys({"Enter"});
}

int TmuxTerminal::WaitForExit(int timeoutMs) const {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    std::string screen = Screen();
    // The last match counts: while a command runs, its own typed line hides the answer of the one
    // before. EXIT=3 gives 3.
    size_t at = screen.rfind("EXIT=");
    // The typed command line holds "EXIT=$?"; the answer holds a digit.
    if (at != std::string::npos && at + 5 < screen.size() &&
        std::isdigit(static_cast<unsigned char>(screen[at + 5]))) {
      return std::atoi(screen.c_str() + at + 5);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return -1;
}

void TmuxTerminal::LogOutput(const std::string& path) {
  // Quoted twice: the inner quotes are for the shell that tmux starts, the outer for the one that
  // runs tmux.
  Tmux("pipe-pane -o " + Quote("cat >> " + Quote(path)));
}

void TmuxTerminal::Resize(int columns, int rows) {
  Tmux("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

std::string TmuxTerminal::DevicePath() const {
  std::string path = Tmux("display-message -p '#{pane_tty}'");
  while (!path.empty() && (path.back() == '\n' || path.back() == ' ')) path.pop_back();
  return path;
}

bool TmuxTerminal::UsePlainShellAndLog(const std::string& logPath) {
  Type("exec dash");
  Keys({"Enter"});
  // The shell works out 42, so READY-42 can come only from its answer and not from the typed line.
  Type("echo READY-$((6*7))");
  Keys({"Enter"});
  if (!WaitFor("READY-42")) return false;
  LogOutput(logPath);
  return true;
}

std::string TmuxTerminal::LogHolding(const std::string& path, const std::string& text,
                                     int timeoutMs) const {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string log = ReadFile(path);
  while (log.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    log = ReadFile(path);
  }
  return log;
}

bool TmuxTerminal::TerminalIsCooked() {
  // The screen is cleared first, so the typed command line is not read back.
  Type(
      "printf '\\033[H\\033[2J'; stty -a | tr ' ' '\\n' | "
      "grep -x -e icanon -e echo -e -icanon -e -echo | tr '\\n' ' '; echo STTY-$((6*7))");
  Keys({"Enter"});
  if (!WaitFor("STTY-42", 5000)) return false;
  std::string screen = Screen();
  // A terminal without canonical mode prints "-icanon echo", which holds the first text too, so
  // the second search is needed. With echo off, "-echo" already breaks the first.
  return screen.find("icanon echo STTY-42") != std::string::npos &&
         screen.find("-icanon") == std::string::npos;
}
