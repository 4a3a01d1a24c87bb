// The console without one (standard input redirected: a script, a pipe, a
// scheduled task): no key comes at all, the answers are the lines of
// standard input as written, nothing is drawn while the program runs, and
// the final screen goes to standard output as text lines when it ends.
#pragma once

#include <windows.h>

#include "platform/console.h"

class PipedConsole : public Console {
 public:
  PipedConsole();

  void Finish(bool afterError) override;
  bool KeysAreTyped() const override { return false; }

 protected:
  // Only the console is a keyboard.
  bool FetchKeys(bool, std::deque<uint8_t>&) override { return false; }
  LineRead ReadInputLine(std::string& line) override;
  void ShowCursorShape(uint8_t, uint8_t) override {}

 private:
  // Waits until a pipe has a byte to read, or has ended; a break cuts the
  // wait short. False at the end of input.
  bool AwaitPipeByte();

  HANDLE input_;
  DWORD inputType_;
  bool finished_ = false;
};
