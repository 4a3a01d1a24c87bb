#include "platform/posix/piped_console.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/final_screen_output.h"
#include "platform/posix/whole_writes.h"

namespace {

// Standard input is a file whose position can be set back.
bool InputIsSeekable() {
  struct stat input {};
  return ::fstat(STDIN_FILENO, &input) == 0 && S_ISREG(input.st_mode) &&
         ::lseek(STDIN_FILENO, 0, SEEK_CUR) >= 0;
}

}  // namespace

PipedConsole::LineRead PipedConsole::ReadInputLine(std::string& line) {
  // From a file, a block at a time and the position set back to just after
  // the line; from a pipe, byte by byte: a byte read is gone for the next
  // reader.
  const bool seekable = InputIsSeekable();
  char bytes[kLongestAnswerLine];
  while (line.size() < kLongestAnswerLine) {
    const size_t wanted = seekable ? kLongestAnswerLine - line.size() : 1;
    ssize_t n = ::read(STDIN_FILENO, bytes, wanted);
    if (n < 0 && errno == EINTR) return LineRead::kInterrupted;
    if (n <= 0) return LineRead::kEnded;
    std::string_view got(bytes, static_cast<size_t>(n));
    const size_t end = got.find('\n');
    line.append(got.substr(0, end));
    if (end == std::string_view::npos) continue;
    if (end + 1 < got.size()) {
      (void)::lseek(STDIN_FILENO, -static_cast<off_t>(got.size() - end - 1), SEEK_CUR);
    }
    return LineRead::kLine;
  }
  return LineRead::kLine;
}

void PipedConsole::WriteLineAside(std::string_view text) { WriteStandardErrorLine(text); }

void PipedConsole::Finish(bool afterError) {
  if (finished_) return;
  finished_ = true;
  FreshLineAfterError(afterError);
  WriteFinalScreenOut(model_, FinalScreenGoesToStandardError() ? STDERR_FILENO : STDOUT_FILENO,
                      afterError);
}
