#include "support/tmux_terminal.h"

#include "support/files.h"

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

namespace {

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  return quoted + "'";
}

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

TmuxTerminal::TmuxTerminal(const std::string& directory, int columns, int rows) {
  static int counter = 0;
  socket_ = "zuplan-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
  Tmux("-f /dev/null new-session -d -x " + std::to_string(columns) + " -y " +
       std::to_string(rows) + " -c " + Quote(directory) +
       " 'env -i PATH=/usr/bin:/bin TERM=tmux-256color LANG=C.UTF-8 PS1=\"$ \" bash --norc --noprofile'");
  Tmux("set-option -g status off");
  WaitFor("$", 5000);
}

TmuxTerminal::~TmuxTerminal() { Tmux("kill-server"); }

std::string TmuxTerminal::Tmux(const std::string& arguments) const {
  return Capture("tmux -u -L " + socket_ + " " + arguments + " 2>/dev/null");
}

void TmuxTerminal::Type(const std::string& text) { Tmux("send-keys -l -- " + Quote(text)); }

void TmuxTerminal::Keys(const std::vector<std::string>& names) {
  std::string arguments = "send-keys";
  for (const auto& name : names) arguments += " " + name;
  Tmux(arguments);
}

void TmuxTerminal::SendBytes(const std::string& bytes) {
  std::string arguments = "send-keys -H";
  char hex[4];
  for (unsigned char c : bytes) {
    std::snprintf(hex, sizeof hex, " %02x", c);
    arguments += hex;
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

void TmuxTerminal::RunCommand(const std::string& commandLine) {
  Type(commandLine + "; echo EXIT=$?");
  Keys({"Enter"});
}

int TmuxTerminal::WaitForExit(int timeoutMs) const {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    std::string screen = Screen();
    size_t at = screen.rfind("EXIT=");
    // The typed command line holds "EXIT=$?"; the answer holds a digit.
    if (at != std::string::npos && at + 5 < screen.size() && std::isdigit(screen[at + 5])) {
      return std::atoi(screen.c_str() + at + 5);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return -1;
}

void TmuxTerminal::LogOutput(const std::string& path) {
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
  Type("printf '\\033[H\\033[2J'; stty -a | tr ' ' '\\n' | "
       "grep -x -e icanon -e echo -e -icanon -e -echo | tr '\\n' ' '; echo STTY-$((6*7))");
  Keys({"Enter"});
  if (!WaitFor("STTY-42", 5000)) return false;
  std::string screen = Screen();
  return screen.find("icanon echo STTY-42") != std::string::npos &&
         screen.find("-icanon") == std::string::npos;
}
