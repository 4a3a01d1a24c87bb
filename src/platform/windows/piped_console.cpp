#include "platform/windows/piped_console.h"

#include "platform/break_flag.h"
#include "platform/windows/break_event.h"
#include "platform/windows/final_screen_output.h"

namespace {

// A pipe cannot be waited on: while no answer has come it is looked at
// again after this pause, or at once when a break arrives.
constexpr DWORD kPipePollMs = 10;
// A lone Esc is told from the start of a key's sequence by this pause.
constexpr DWORD kEscapeWaitMs = 30;

void PauseUnlessBroken(DWORD ms) {
  if (HANDLE event = BreakEvent()) WaitForSingleObject(event, ms);
  else Sleep(ms);
}

}  // namespace

PipedConsole::PipedConsole()
    : Console(25),
      input_(GetStdHandle(STD_INPUT_HANDLE)),
      inputIsPipe_(GetFileType(input_) == FILE_TYPE_PIPE) {}

long PipedConsole::BytesReady() {
  if (endOfInput_ || input_ == nullptr || input_ == INVALID_HANDLE_VALUE) return -1;
  if (!inputIsPipe_) return 1;
  DWORD available = 0;
  if (!PeekNamedPipe(input_, nullptr, 0, nullptr, &available, nullptr)) {
    // A closed pipe is the end; a pipe that cannot be peeked is read.
    return GetLastError() == ERROR_BROKEN_PIPE ? -1 : 1;
  }
  return static_cast<long>(available);
}

bool PipedConsole::ReadReady(std::deque<uint8_t>& codes) {
  char bytes[256];
  DWORD n = 0;
  if (!ReadFile(input_, bytes, sizeof bytes, &n, nullptr) || n == 0) {
    endOfInput_ = true;
    return false;
  }
  decoder_.Feed(std::string_view(bytes, n), codes);
  return true;
}

bool PipedConsole::SettleAfterPause(DWORD* pendingSince, std::deque<uint8_t>& codes) {
  if (*pendingSince == 0) *pendingSince = GetTickCount();
  if (GetTickCount() - *pendingSince < kEscapeWaitMs) return false;
  decoder_.Settle(codes);
  *pendingSince = 0;
  return true;
}

bool PipedConsole::FetchKeys(bool wait, std::deque<uint8_t>& codes) {
  const size_t before = codes.size();
  DWORD pendingSince = 0;
  for (;;) {
    if (BreakRequested()) return true;
    long ready = BytesReady();
    if (ready < 0) {
      endOfInput_ = true;
      decoder_.Settle(codes);
      return false;
    }
    if (ready > 0) {
      pendingSince = 0;
      if (!ReadReady(codes)) continue;
      if (!decoder_.Pending() && (codes.size() > before || !wait)) return true;
      continue;
    }
    // Nothing to read now: an unfinished sequence settles after a pause.
    if (decoder_.Pending()) {
      if (SettleAfterPause(&pendingSince, codes) && (codes.size() > before || !wait)) return true;
    } else if (!wait) {
      return true;
    }
    PauseUnlessBroken(kPipePollMs);
  }
}

void PipedConsole::Finish(bool afterError) {
  if (finished_) return;
  finished_ = true;
  if (afterError && model_.Column() != 1) {
    model_.Put('\r');
    model_.Put('\n');
  }
  WriteFinalScreenOut(model_, false, afterError);
}
