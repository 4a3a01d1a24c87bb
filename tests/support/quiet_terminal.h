// A pseudo-terminal nobody types on: as standard input, a key may still come
// at any moment, so the program reads keys from it and the copy looks for
// one before each block. What the program draws there is read and dropped,
// so that it never waits on a full terminal.
#pragma once

#include <atomic>
#include <string>
#include <thread>

class QuietTerminal {
 public:
  QuietTerminal();
  ~QuietTerminal();
  QuietTerminal(const QuietTerminal&) = delete;
  QuietTerminal& operator=(const QuietTerminal&) = delete;

  bool Opened() const { return side_ >= 0; }
  // The terminal's own side, open for reading and writing, for a child's
  // standard input; and its name, for one opened by name.
  int Side() const { return side_; }
  const std::string& Name() const { return name_; }

 private:
  int master_ = -1;
  int side_ = -1;
  std::string name_;
  std::atomic<bool> closing_{false};
  std::thread reader_;
};
