// The console on a terminal that cannot be drawn on (TERM unset, empty or
// dumb): the screen goes out as lines of text, as on paper, with no control
// sequence at all. A field's answer is typed as a line, with the terminal's
// own line editing and echo; a question and the copy still take single
// keys, unseen.
#pragma once

#include "platform/posix/terminal_console.h"
#include "platform/teletype.h"

class TypedLinesConsole : public TerminalConsole {
 public:
  TypedLinesConsole(int fd, dev_t device);

  bool LinesAreTyped() const override { return true; }

 protected:
  void ShowCursorShape(uint8_t, uint8_t) override {}
  void EnterInputMode() override;
  KeyDecoder& Decoder() override;
  void TakeBytes(std::string_view bytes, std::deque<uint8_t>& codes) override;
  void PrintAside(std::string_view text) override;
  void EndScreen() override { teletype_.EndOnFreshLine(); }

 private:
  // The terminal's mode as the console last set it: its own still, keys
  // one by one, or a line typed with its line editing.
  enum class InputMode { kTerminalsOwn, kKeys, kLine };
  InputMode mode_ = InputMode::kTerminalsOwn;
  // A typed line has begun and its end has not been read.
  bool lineUnderWay_ = false;
  KeyDecoder lineDecoder_{true};
  Teletype teletype_{model_, out_};
};
