#include "platform/windows/piped_console.h"

#include <string_view>

#include "platform/break_flag.h"
#include "platform/windows/break_event.h"
#include "platform/windows/final_screen_output.h"

namespace {

// A pipe cannot be waited on: while no answer has come it is looked at
// again after this pause, or at once when a break arrives.
constexpr DWORD kPipePollMs = 10;

void PauseUnlessBroken(DWORD ms) {
  if (HANDLE event = BreakEvent()) WaitForSingleObject(event, ms);
  else Sleep(ms);
}

}  // namespace

PipedConsole::PipedConsole()
    : Console(25), input_(GetStdHandle(STD_INPUT_HANDLE)), inputType_(GetFileType(input_)) {}

bool PipedConsole::AwaitPipeByte() {
  for (;;) {
    DWORD available = 0;
    if (!PeekNamedPipe(input_, nullptr, 0, nullptr, &available, nullptr)) {
      // A closed pipe is the end; a pipe that cannot be peeked is read.
      return GetLastError() != ERROR_BROKEN_PIPE;
    }
    if (available > 0 || BreakRequested()) return true;
    PauseUnlessBroken(kPipePollMs);
  }
}

PipedConsole::LineRead PipedConsole::ReadInputLine(std::string& line) {
  if (input_ == nullptr || input_ == INVALID_HANDLE_VALUE) return LineRead::kEnded;
  // From a file, a block at a time and the position set back to just after
  // the line; from a pipe or a device, byte by byte: a byte read is gone
  // for the next reader.
  const bool seekable = inputType_ == FILE_TYPE_DISK;
  char bytes[kLongestAnswerLine];
  while (line.size() < kLongestAnswerLine) {
    if (inputType_ == FILE_TYPE_PIPE) {
      if (!AwaitPipeByte()) return LineRead::kEnded;
      if (BreakRequested()) return LineRead::kInterrupted;
    }
    const DWORD wanted = seekable ? static_cast<DWORD>(kLongestAnswerLine - line.size()) : 1;
    DWORD n = 0;
    if (!ReadFile(input_, bytes, wanted, &n, nullptr) || n == 0) return LineRead::kEnded;
    std::string_view got(bytes, n);
    const size_t end = got.find('\n');
    line.append(got.substr(0, end));
    if (end == std::string_view::npos) continue;
    if (end + 1 < got.size()) {
      LARGE_INTEGER back;
      back.QuadPart = -static_cast<LONGLONG>(got.size() - end - 1);
      (void)SetFilePointerEx(input_, back, nullptr, FILE_CURRENT);
    }
    return LineRead::kLine;
  }
  return LineRead::kLine;
}

void PipedConsole::Finish(bool afterError) {
  if (finished_) return;
  finished_ = true;
  FreshLineAfterError(afterError);
  WriteFinalScreenOut(model_, false, FinalScreenGoesToStandardError(), afterError);
}
