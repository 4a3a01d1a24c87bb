// The console without a terminal (standard input a file or a pipe: a
// script, a scheduled job): no key comes at all, the answers are the lines
// of standard input as written, nothing is drawn while the program runs,
// and the final screen goes out as text lines when it ends.
#pragma once

#include "platform/console.h"

class PipedConsole : public Console {
 public:
  PipedConsole() : Console(25) {}

  void Finish(bool afterError) override;
  bool KeysAreTyped() const override { return false; }

 protected:
  // Only a terminal is a keyboard.
  bool FetchKeys(bool, std::deque<uint8_t>&) override { return false; }
  LineRead ReadInputLine(std::string& line) override;
  void ShowCursorShape(uint8_t, uint8_t) override {}
  void WriteLineAside(std::string_view text) override;

 private:
  bool finished_ = false;
};
