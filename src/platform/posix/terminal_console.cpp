#include "platform/posix/terminal_console.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/posix/final_screen_output.h"
#include "platform/posix/key_arrival.h"
#include "platform/posix/terminal_session.h"
#include "platform/posix/whole_writes.h"
#include "platform/program_end.h"

namespace {

// A lone Esc is told from the start of a key's sequence by this pause.
constexpr int kEscapeWaitMs = 30;
constexpr int kForegroundLookMs = 100;

// As many rows as the terminal has; the PC's 25 when it does not say.
int TerminalRows(int fd) {
  struct winsize size {};
  if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0) return size.ws_row;
  return 25;
}

// The terminal's family, by the name TERM gives it.
TerminalFamily TerminalFamilyOfEnvironment() {
  const char* term = std::getenv("TERM");
  return TerminalFamilyNamed(term != nullptr ? term : "");
}

}  // namespace

TerminalConsole::TerminalConsole(int fd, dev_t device)
    : Console(TerminalRows(fd)),
      fd_(fd),
      device_(device),
      keyDecoder_(false, TerminalFamilyOfEnvironment()) {
  // Only the console's own description of the terminal is changed: the
  // processes that started the program share standard input's.
  arrivalsSignalled_ = WatchKeyArrivals(fd_);
}

bool TerminalConsole::IsTheTerminal(int fd) const {
  struct stat file {};
  return ::fstat(fd, &file) == 0 && S_ISCHR(file.st_mode) && file.st_rdev == device_;
}

void TerminalConsole::BeginOperation() { LookForForeground(); }

void TerminalConsole::Flush() {
  if (outputBroken_ || out_.empty()) return;
  std::string bytes;
  bytes.swap(out_);
  int error;
  if (WriteFully(fd_, bytes, &error)) return;
  outputBroken_ = true;
  FailWritingStream(error, "terminal");
}

void TerminalConsole::WriteLineAside(std::string_view text) {
  if (IsTheTerminal(STDERR_FILENO)) PrintAside(text);
  else WriteStandardErrorLine(text);
}

bool TerminalConsole::NoInputCanHaveCome() {
  return arrivalsSignalled_ && !endOfInput_ && !Decoder().Pending() && !KeysMayHaveArrived();
}

TerminalConsole::InputWait TerminalConsole::EndOfInput() {
  endOfInput_ = true;
  return InputWait::kEnded;
}

TerminalConsole::InputWait TerminalConsole::ReadInput(std::deque<uint8_t>& codes) {
  char bytes[256];
  ssize_t n = ::read(fd_, bytes, sizeof bytes);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return InputWait::kInterrupted;
  if (n <= 0) return EndOfInput();
  if (arrivalsSignalled_) NoteKeyArrival();
  TakeBytes(std::string_view(bytes, static_cast<size_t>(n)), codes);
  return InputWait::kRead;
}

TerminalConsole::InputWait TerminalConsole::WaitForInput(bool wait, std::deque<uint8_t>& codes) {
  if (arrivalsSignalled_) ForgetKeyArrivals();
  int timeout = Decoder().Pending() ? kEscapeWaitMs : (wait ? -1 : 0);
  struct pollfd watched[2] = {{fd_, POLLIN, 0}, {RepaintNoticeFd(), POLLIN, 0}};
  const pollfd& input = watched[0];
  const pollfd& notice = watched[1];
  int ready = ::poll(watched, 2, timeout);
  if (ready < 0) {
    // Interrupted, the caller looks at the break flag.
    return errno == EINTR ? InputWait::kInterrupted : EndOfInput();
  }
  if (ready == 0) {
    if (Decoder().Pending()) Decoder().Settle(codes);
    return InputWait::kRead;
  }
  if (notice.revents != 0) {
    // The caller repaints before it waits again.
    ClearRepaintNoticeFd();
    if (input.revents == 0) return InputWait::kInterrupted;
  }
  if (input.revents & POLLNVAL) return EndOfInput();
  // What was readable may be gone (the shell read it, or line editing came
  // back on): a read must never wait for a whole line.
  int available = 0;
  if ((input.revents & (POLLHUP | POLLERR)) == 0 && ::ioctl(fd_, FIONREAD, &available) == 0 &&
      available == 0) {
    return InputWait::kInterrupted;
  }
  return ReadInput(codes);
}

bool TerminalConsole::FetchKeys(bool wait, std::deque<uint8_t>& codes) {
  // Continued in the background: the keys typed are the shell's. The
  // caller looks for the foreground again before the next wait.
  if (WaitingForForeground()) {
    struct pollfd notice = {RepaintNoticeFd(), POLLIN, 0};
    if (wait && ::poll(&notice, 1, kForegroundLookMs) > 0) ClearRepaintNoticeFd();
    return true;
  }
  EnterInputMode();
  // The test between two blocks of a copy: no system call while no input
  // has come.
  if (!wait && NoInputCanHaveCome()) return true;
  const size_t before = codes.size();
  while (!endOfInput_) {
    InputWait got = WaitForInput(wait, codes);
    if (got == InputWait::kInterrupted) return true;
    // A key's sequence begun is waited out first.
    if (got == InputWait::kRead && !Decoder().Pending() && (codes.size() > before || !wait)) {
      return true;
    }
  }
  Decoder().Settle(codes);
  return false;
}

void TerminalConsole::Finish(bool afterError) {
  if (finished_) return;
  finished_ = true;
  // Gone before the cursor moves on: an error report stands on its row.
  HideProgress();
  if (arrivalsSignalled_) StopWatchingKeyArrivals();
  FreshLineAfterError(afterError);
  if (!outputBroken_) {
    EndScreen();
    int error;
    (void)WriteFully(fd_, out_, &error);  // the modes go back all the same
    out_.clear();
  }
  // Before the final screen goes out: a pager reading it must find the
  // terminal in the modes it was given.
  LeaveProgramMode();
  const int fd = FinalScreenGoesToStandardError() ? STDERR_FILENO : STDOUT_FILENO;
  // The screen drawn there is there already.
  if (!IsTheTerminal(fd)) WriteFinalScreenOut(model_, fd, afterError);
}
