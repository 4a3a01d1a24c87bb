// The console without one (standard input redirected: a script, a pipe, a
// scheduled task): keys are the bytes of standard input, a line feed being
// Enter, nothing is drawn while the program runs, and the final screen goes
// to standard output as text lines when it ends.
#pragma once

#include <windows.h>

#include "platform/console.h"
#include "platform/key_decoder.h"

class PipedConsole : public Console {
 public:
  PipedConsole();

  void Finish(bool afterError) override;
  bool KeysAreTyped() const override { return false; }

 protected:
  bool FetchKeys(bool wait, std::deque<uint8_t>& codes) override;
  void ShowCursorShape(uint8_t, uint8_t) override {}
  // Standard input gives no more once it has ended.
  bool InputMayGiveKeys() const override { return !endOfInput_; }

 private:
  // How many bytes can be read now without waiting; -1 at the end of input.
  // A kind of input that cannot tell gives 1: its read does not wait long.
  long BytesReady();
  // Reads what is ready into the decoder; false at the end of input.
  bool ReadReady(std::deque<uint8_t>& codes);
  // An unfinished sequence settled once it has waited its pause, counted
  // from `pendingSince` (0: from now); whether it has settled.
  bool SettleAfterPause(DWORD* pendingSince, std::deque<uint8_t>& codes);

  HANDLE input_;
  bool inputIsPipe_;
  bool endOfInput_ = false;
  bool finished_ = false;
  KeyDecoder decoder_{true};
};
