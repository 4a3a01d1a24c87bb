// A terminal's modes seen from outside while a program runs on it: the test
// looks at them over and over, as fast as it can, from a thread of its own.
#pragma once

#include <atomic>
#include <string>
#include <thread>

class ModeWatch {
 public:
  // Starts looking at the terminal device `path` (see TmuxTerminal::DevicePath).
  explicit ModeWatch(const std::string& path);
  ~ModeWatch();
  ModeWatch(const ModeWatch&) = delete;
  ModeWatch& operator=(const ModeWatch&) = delete;

  // Stops looking; safe to call twice.
  void Stop();
  // How many looks there were, and how many of them found the terminal
  // without line editing or without echo.
  int Looks() const { return looks_; }
  int LooksInKeyMode() const { return looksInKeyMode_; }

 private:
  int fd_ = -1;
  std::atomic<bool> stop_{false};
  std::atomic<int> looks_{0};
  std::atomic<int> looksInKeyMode_{0};
  std::thread thread_;
};

// Whether the terminal device at `path` is without line editing or echo.
bool TerminalInKeyMode(const std::string& path);
// The terminal's quit character at `path`; -1 when its modes cannot be read.
int QuitCharacter(const std::string& path);
// Whether the terminal at `path` has its quit character switched off.
bool QuitCharacterOff(const std::string& path);
