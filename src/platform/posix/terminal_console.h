// What the two consoles on a terminal share: the terminal that the keys
// come from and the screen goes to, opened as a description of the
// console's own; the wait for keys, with the test between two blocks of a
// copy that makes no system call while none has come; the look for the
// foreground after a stop; and the end, where the terminal gets its own
// modes back before the final screen goes out as text to standard output,
// unless that is the terminal. How the screen shows, and the mode the keys
// are read in, are each console's own.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/console.h"
#include "platform/key_decoder.h"

class TerminalConsole : public Console {
 public:
  void Finish(bool afterError) override;

 protected:
  // `fd` is the terminal, `device` its device number.
  TerminalConsole(int fd, dev_t device);

  void BeginOperation() override;
  void Flush() override;
  bool FetchKeys(bool wait, std::deque<uint8_t>& codes) override;
  void WriteLineAside(std::string_view text) override;

  // Puts the terminal in the mode for the keys wanted, before they are read.
  virtual void EnterInputMode() = 0;
  // The decoder of what the terminal sends in its present mode.
  virtual KeyDecoder& Decoder() { return keyDecoder_; }
  // Bytes the terminal sent, made key codes.
  virtual void TakeBytes(std::string_view bytes, std::deque<uint8_t>& codes) {
    Decoder().Feed(bytes, codes);
  }
  // Shows a line beside the screen, where standard error is this terminal.
  virtual void PrintAside(std::string_view text) = 0;
  // The program ends: the bytes still to go out leave the terminal's
  // cursor where the screen's is.
  virtual void EndScreen() = 0;

  int TerminalFd() const { return fd_; }
  bool IsTheTerminal(int fd) const;
  // Writing to the terminal has failed: nothing more is sent.
  bool OutputBroken() const { return outputBroken_; }
  bool Finished() const { return finished_; }

  // Bytes for the terminal, sent at the next Flush.
  std::string out_;

 private:
  // What one wait on the input ended with: bytes read, or a timeout that
  // settled what was kept; a signal or a repaint notice the caller looks at
  // first; or the end of the input.
  enum class InputWait { kRead, kInterrupted, kEnded };
  // Arrivals are signalled and none has come since the last look.
  bool NoInputCanHaveCome();
  InputWait WaitForInput(bool wait, std::deque<uint8_t>& codes);
  InputWait ReadInput(std::deque<uint8_t>& codes);
  InputWait EndOfInput();

  int fd_;
  dev_t device_;
  KeyDecoder keyDecoder_;
  bool finished_ = false;
  bool outputBroken_ = false;
  bool endOfInput_ = false;
  // Arrivals on the terminal are signalled: no key has come while none is.
  bool arrivalsSignalled_ = false;
};
