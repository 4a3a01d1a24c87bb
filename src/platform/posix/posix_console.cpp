#include "platform/posix/posix_console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "platform/cp437.h"
#include "platform/posix/key_arrival.h"
#include "platform/program_end.h"
#include "platform/posix/terminal_session.h"

namespace {

// The terminal never wraps or scrolls by itself: where it is narrower than
// the 80 columns the program draws, lines are cut rather than wrapped out of
// step with the model.
constexpr char kNoAutoWrap[] = "\x1b[?7l";

// A lone Esc is told from the start of a key's sequence by this pause.
constexpr int kEscapeWaitMs = 30;

// ANSI colour of each of the PC's eight base colours.
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

// Writes every byte; false with the system's error when that fails.
bool WriteFully(int fd, std::string_view bytes, int* error) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = n < 0 ? errno : EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

PosixConsole* PosixConsole::Open() {
  // A file-size limit must arrive as an error, not a signal; a closed pipe too.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  CatchBreakSignal();
  int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty >= 0) {
    if (EnterProgramMode(tty)) {
      struct winsize size {};
      int rows = (ioctl(tty, TIOCGWINSZ, &size) == 0 && size.ws_row > 0) ? size.ws_row : 25;
      return new PosixConsole(rows, tty, tty, true);
    }
    ::close(tty);
  }
  return new PosixConsole(25, STDOUT_FILENO, STDIN_FILENO, false);
}

PosixConsole::PosixConsole(int rows, int outputFd, int inputFd, bool onTerminal)
    : Console(rows),
      outputFd_(outputFd),
      inputFd_(inputFd),
      onTerminal_(onTerminal),
      decoder_(!onTerminal) {
  if (onTerminal_) {
    model_.SetListener(this);
    out_ += kNoAutoWrap;
  }
  arrivalsSignalled_ = WatchKeyArrivals(inputFd_);
}

void PosixConsole::MoveTerminalCursor(int column, int row) {
  if (column == terminalColumn_ && row == terminalRow_) return;
  out_ += "\x1b[";
  AppendNumber(out_, row);
  out_ += ';';
  AppendNumber(out_, column);
  out_ += 'H';
  terminalColumn_ = column;
  terminalRow_ = row;
}

void PosixConsole::SendColor(uint8_t color) {
  if (color == terminalColor_) return;
  // The background always stays the terminal's; 7 is its own foreground.
  int base = color & 7;
  out_ += "\x1b[0";
  if (color > 15) out_ += ";5";
  out_ += ';';
  if ((color & 15) == 7) AppendNumber(out_, 39);
  else AppendNumber(out_, ((color & 8) ? 90 : 30) + kAnsiOfPc[base]);
  out_ += 'm';
  terminalColor_ = color;
}

void PosixConsole::CellChanged(int column, int row) {
  const ScreenCell& cell = model_.At(column, row);
  MoveTerminalCursor(column, row);
  SendColor(cell.color);
  // Every byte shows as its glyph: no text sends a control byte raw.
  cp437::AppendUtf8(out_, cp437::Glyph(cell.character));
  // Past column 80 terminals differ (pending wrap, or a wider screen).
  terminalColumn_ = column < ScreenModel::kColumns ? column + 1 : 0;
}

void PosixConsole::ScrolledUp() {
  // A line feed on the bottom row scrolls the terminal as the model did.
  MoveTerminalCursor(1, model_.Rows());
  out_ += '\n';
}

void PosixConsole::Cleared() {
  SendColor(model_.Color());
  out_ += "\x1b[H\x1b[2J";
  terminalColumn_ = 1;
  terminalRow_ = 1;
}

void PosixConsole::Bell() { out_ += '\a'; }

void PosixConsole::Repaint() {
  terminalColumn_ = terminalRow_ = 0;
  terminalColor_ = -1;
  // The stop gave the terminal its own wrapping and cursor shape back.
  out_ += kNoAutoWrap;
  out_ += cursorShape_;
  out_ += "\x1b[0m\x1b[H\x1b[2J";
  terminalColumn_ = terminalRow_ = 1;
  for (int row = 1; row <= model_.Rows(); ++row) {
    for (int column = 1; column <= ScreenModel::kColumns; ++column) {
      if (model_.At(column, row).character != ' ') CellChanged(column, row);
    }
  }
}

int64_t PosixConsole::CoarseMilliseconds() {
  // The coarse clock is read in the vDSO: no system call at each block.
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void PosixConsole::DrawProgressRow(int row, std::string_view text) {
  if (!onTerminal_ || outputBroken_) return;
  struct winsize size {};
  // Asked at every draw, a few times a second: a resized terminal is met.
  int width = (ioctl(outputFd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) ? size.ws_col : 80;
  width = std::min(width, ScreenModel::kColumns);
  MoveTerminalCursor(1, row);
  SendColor(7);
  out_ += "\x1b[2K";
  if (text.empty()) {
    for (int column = 1; column <= ScreenModel::kColumns; ++column) {
      if (model_.At(column, row).character != ' ') CellChanged(column, row);
    }
  } else {
    // Centred as the status line above it, and cut at the terminal's edge.
    auto length = static_cast<int>(std::min<size_t>(text.size(), static_cast<size_t>(width)));
    const int column = std::max(1, (width + 2 - length) / 2);
    length = std::min(length, width - column + 1);
    MoveTerminalCursor(column, row);
    out_.append(text.substr(0, static_cast<size_t>(length)));
    terminalColumn_ = column + length <= ScreenModel::kColumns ? column + length : 0;
  }
  Flush();
}

void PosixConsole::BeginOperation() {
  if (onTerminal_ && TakeResumeNotice()) {
    Repaint();
    ForgetProgressRow();
    Flush();
  }
}

void PosixConsole::WriteOutAll(const std::string& bytes) {
  int error;
  if (WriteFully(outputFd_, bytes, &error)) return;
  outputBroken_ = true;
  FailAtRunTime(error, FailedOperation::kWrite);
}

void PosixConsole::Flush() {
  if (!onTerminal_ || outputBroken_) return;
  MoveTerminalCursor(model_.Column(), model_.Row());
  if (out_.empty()) return;
  std::string bytes;
  bytes.swap(out_);
  WriteOutAll(bytes);
}

void PosixConsole::ShowCursorShape(uint8_t startLine, uint8_t endLine) {
  if (!onTerminal_) return;
  (void)endLine;
  // A cursor that starts low in the cell is the underline, else the block.
  cursorShape_ = startLine >= 8 ? "\x1b[3 q" : "\x1b[1 q";
  out_ += cursorShape_;
  Flush();
}

bool PosixConsole::FetchKeys(bool wait, std::deque<uint8_t>& codes) {
  size_t before = codes.size();
  // The test between two blocks of a copy: no system call while no input
  // has come.
  if (!wait && arrivalsSignalled_ && !endOfInput_ && !decoder_.Pending() &&
      !KeysMayHaveArrived()) {
    return true;
  }
  for (;;) {
    if (endOfInput_) {
      decoder_.Settle(codes);
      return false;
    }
    if (arrivalsSignalled_) ForgetKeyArrivals();
    int timeout = decoder_.Pending() ? kEscapeWaitMs : (wait ? -1 : 0);
    struct pollfd input {inputFd_, POLLIN, 0};
    int ready = ::poll(&input, 1, timeout);
    if (ready < 0) {
      if (errno == EINTR) return true;  // the caller looks at the break flag
      endOfInput_ = true;
      continue;
    }
    if (ready == 0) {
      if (decoder_.Pending()) decoder_.Settle(codes);
      if (codes.size() > before || !wait) return true;
      continue;
    }
    if (input.revents & POLLNVAL) {
      endOfInput_ = true;
      continue;
    }
    char bytes[256];
    ssize_t n = ::read(inputFd_, bytes, sizeof bytes);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (n <= 0) {
      endOfInput_ = true;
      continue;
    }
    if (arrivalsSignalled_) NoteKeyArrival();
    decoder_.Feed(std::string_view(bytes, static_cast<size_t>(n)), codes);
    if (decoder_.Pending()) continue;
    if (codes.size() > before || !wait) return true;
  }
}

void PosixConsole::WriteFinalScreen() {
  int last = model_.Rows();
  auto rowText = [this](int row) {
    std::string text = model_.RowText(row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  };
  while (last > 0 && rowText(last).empty()) --last;
  std::string text;
  for (int row = 1; row <= last; ++row) {
    text += cp437::ToUtf8(rowText(row));
    text += '\n';
  }
  int error;
  (void)WriteFully(outputFd_, text, &error);  // nobody may be reading any more
}

void PosixConsole::Finish(bool afterError) {
  if (finished_) return;
  HideProgress();
  finished_ = true;
  if (arrivalsSignalled_) StopWatchingKeyArrivals();
  if (afterError && model_.Column() != 1) {
    model_.Put('\r');
    model_.Put('\n');
  }
  if (!onTerminal_) {
    WriteFinalScreen();
    return;
  }
  if (!outputBroken_) {
    MoveTerminalCursor(model_.Column(), model_.Row());
    int error;
    (void)WriteFully(outputFd_, out_, &error);  // the modes go back all the same
    out_.clear();
  }
  LeaveProgramMode();
}

void StartConsole() { UseConsole(PosixConsole::Open()); }
