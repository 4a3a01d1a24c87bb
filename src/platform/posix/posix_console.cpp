#include "platform/posix/posix_console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/cp437.h"
#include "platform/final_screen.h"
#include "platform/posix/key_arrival.h"
#include "platform/posix/terminal_session.h"
#include "platform/program_end.h"

namespace {

// The terminal never wraps or scrolls by itself, out of step with the model;
// rows are cut at its width.
constexpr char kNoAutoWrap[] = "\x1b[?7l";

// A lone Esc is told from the start of a key's sequence by this pause.
constexpr int kEscapeWaitMs = 30;
constexpr int kForegroundLookMs = 100;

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

bool SameTerminal(int fd, int terminalFd) {
  struct stat file, terminal;
  return ::fstat(fd, &file) == 0 && ::fstat(terminalFd, &terminal) == 0 && S_ISCHR(file.st_mode) &&
         file.st_rdev == terminal.st_rdev;
}

// Standard input's terminal, opened for reading and writing: the controlling
// terminal when that is the one, else the one standard input's name gives.
// A description of the console's own, so that the signal on arriving keys
// changes no flag that the shell shares. Standard input itself when neither
// opens and it is open for writing too; -1 when it is no terminal, or one
// the program cannot draw on.
int OpenKeyboardTerminal() {
  if (!::isatty(STDIN_FILENO)) return -1;
  for (const char* name : {"/dev/tty", static_cast<const char*>(::ttyname(STDIN_FILENO))}) {
    if (name == nullptr) continue;
    int fd = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    if (SameTerminal(fd, STDIN_FILENO)) return fd;
    ::close(fd);
  }
  if ((::fcntl(STDIN_FILENO, F_GETFL) & O_ACCMODE) == O_RDWR) return STDIN_FILENO;
  return -1;
}

// Whether the terminal named in TERM can be drawn on: unset, empty or dumb,
// it only prints text line after line.
bool TerminalCanBeDrawnOn() {
  const char* name = std::getenv("TERM");
  return name != nullptr && *name != '\0' && std::string_view(name) != "dumb";
}

// Whether COLORFGBG, as rxvt and Konsole set it ("15;0", "0;default;15"),
// says the background is light: its last field white or light grey.
bool BackgroundIsLight() {
  const char* value = std::getenv("COLORFGBG");
  if (value == nullptr) return false;
  std::string_view fields(value);
  size_t last = fields.rfind(';');
  if (last == std::string_view::npos) return false;
  std::string_view background = fields.substr(last + 1);
  return background == "7" || background == "15";
}

// Whether typed bytes hold an Esc that does not end the line: the start of
// a key's sequence, which the terminal showed as typed (^[[Z).
bool HoldsEscapeSequence(std::string_view bytes) {
  for (size_t at = bytes.find('\x1b'); at != std::string_view::npos;
       at = bytes.find('\x1b', at + 1)) {
    if (at + 1 < bytes.size() && bytes[at + 1] != '\n') return true;
  }
  return false;
}

// As many rows as the terminal has; the PC's 25 without one.
int TerminalRows(int fd) {
  struct winsize size {};
  if (fd >= 0 && ::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0) return size.ws_row;
  return 25;
}

// The terminal's family, by the name TERM gives it.
TerminalFamily TerminalFamilyOfEnvironment() {
  const char* term = std::getenv("TERM");
  return TerminalFamilyNamed(term != nullptr ? term : "");
}

}  // namespace

PosixConsole* PosixConsole::Open() {
  CatchBreakSignal();
  int terminal = OpenKeyboardTerminal();
  bool drawn = terminal >= 0 && TerminalCanBeDrawnOn();
  if (terminal >= 0) StartTerminalSession(terminal, drawn);
  return new PosixConsole(terminal, drawn);
}

PosixConsole::PosixConsole(int terminalFd, bool drawn)
    : Console(TerminalRows(terminalFd)),
      terminalFd_(terminalFd),
      inputFd_(terminalFd >= 0 ? terminalFd : STDIN_FILENO),
      onTerminal_(terminalFd >= 0),
      drawn_(drawn),
      decoder_(false, TerminalFamilyOfEnvironment()) {
  // Colours are off for whoever sets NO_COLOR, unless it is empty.
  const char* noColor = std::getenv("NO_COLOR");
  noColor_ = noColor != nullptr && *noColor != '\0';
  lightBackground_ = BackgroundIsLight();
  if (drawn_) {
    ReadTerminalSize();
    model_.SetListener(this);
    out_ += kNoAutoWrap;
  } else if (onTerminal_) {
    model_.SetListener(&teletype_);
  }
  // Only the console's own description of the terminal is changed: a
  // standard input that is no terminal is shared with the next reader.
  if (onTerminal_) arrivalsSignalled_ = WatchKeyArrivals(inputFd_);
}

void PosixConsole::ReadTerminalSize() {
  struct winsize size {};
  bool known = ::ioctl(terminalFd_, TIOCGWINSZ, &size) == 0;
  terminalColumns_ = known && size.ws_col > 0 ? std::min<int>(size.ws_col, ScreenModel::kColumns)
                                              : ScreenModel::kColumns;
  terminalRows_ = known && size.ws_row > 0 ? size.ws_row : model_.Rows();
}

void PosixConsole::MoveTerminalCursor(int column, int row) {
  // A cursor beyond the terminal's edge stands at the edge.
  column = std::min(column, terminalColumns_);
  row = std::min(row, terminalRows_);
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
  // The background always stays the terminal's; 7 is its own foreground,
  // and 15 (white) is that foreground in bold, which reads on dark and
  // light themes alike. On a light background the bright colours 9 to 14
  // are their normal hue in bold: bright green and yellow hardly read on
  // white. With NO_COLOR every colour is the foreground.
  int foreground = color & 15;
  out_ += "\x1b[0";
  if (color > 15) out_ += ";5";
  if (foreground == 15) {
    out_ += ";1";
  } else if (foreground != 7 && !noColor_) {
    bool bright = (color & 8) != 0;
    if (bright && foreground != 8 && lightBackground_) {
      out_ += ";1";
      bright = false;
    }
    out_ += ';';
    AppendNumber(out_, (bright ? 90 : 30) + kAnsiOfPc[color & 7]);
  }
  out_ += 'm';
  terminalColor_ = color;
}

void PosixConsole::CellChanged(int column, int row) {
  // The model keeps what lies beyond the terminal's edge, for a repaint on
  // a larger one.
  if (column > terminalColumns_ || row > terminalRows_) return;
  const ScreenCell& cell = model_.At(column, row);
  MoveTerminalCursor(column, row);
  SendColor(cell.color);
  // Every byte shows as its glyph: no text sends a control byte raw.
  cp437::AppendUtf8(out_, cp437::Glyph(cell.character));
  // After the last column terminals differ (a pending wrap, the cursor
  // staying, a wider screen): the next write moves the cursor first.
  terminalColumn_ = column < terminalColumns_ ? column + 1 : 0;
}

void PosixConsole::ScrolledUp() {
  // Only a terminal of the model's height scrolls as the model did.
  if (terminalRows_ != model_.Rows()) {
    Redraw();
    return;
  }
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

void PosixConsole::Redraw() {
  terminalColor_ = -1;
  out_ += "\x1b[0m\x1b[H\x1b[2J";
  terminalColumn_ = terminalRow_ = 1;
  for (int row = 1; row <= model_.Rows(); ++row) {
    for (int column = 1; column <= ScreenModel::kColumns; ++column) {
      if (model_.At(column, row).character != ' ') CellChanged(column, row);
    }
  }
}

void PosixConsole::Repaint() {
  ReadTerminalSize();
  // A stop gave the terminal its own wrapping and cursor shape back.
  out_ += kNoAutoWrap;
  out_ += cursorShape_;
  Redraw();
}

int64_t PosixConsole::CoarseMilliseconds() {
  // The coarse clock is read in the vDSO: no system call at each block.
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void PosixConsole::DrawProgressRow(int row, std::string_view text) {
  // In the background it would land among the shell's lines.
  if (!onTerminal_ || outputBroken_ || row > terminalRows_ || WaitingForForeground()) return;
  const int width = terminalColumns_;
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
    terminalColumn_ = column + length <= width ? column + length : 0;
  }
  // While the program ends, the bytes go out with the last ones.
  if (!finished_) Flush();
}

void PosixConsole::WriteLineAside(std::string_view text) {
  if (onTerminal_ && SameTerminal(STDERR_FILENO, terminalFd_)) {
    // Drawn on, the progress row shows it; printed on, it goes among the
    // screen's lines. In the background the terminal is the shell's.
    if (drawn_ || outputBroken_ || WaitingForForeground()) return;
    teletype_.PrintAside(text);
    Flush();
    return;
  }
  std::string line(text);
  line += '\n';
  int error;
  // Whoever asked and cannot be told is no reason to stop the copy.
  (void)WriteFully(STDERR_FILENO, line, &error);
}

void PosixConsole::BeginOperation() {
  if (!onTerminal_) return;
  LookForForeground();
  // In the background the screen is the shell's; the repaint comes once the
  // program is in the foreground again.
  if (drawn_ && !WaitingForForeground() && TakeRepaintNotice()) {
    Repaint();
    ForgetProgressRow();
    Flush();
  }
}

void PosixConsole::WriteOutAll(const std::string& bytes) {
  int error;
  if (WriteFully(terminalFd_, bytes, &error)) return;
  outputBroken_ = true;
  FailWritingStream(error, onTerminal_ ? "terminal" : "standard output");
}

void PosixConsole::Flush() {
  if (!onTerminal_ || outputBroken_) return;
  if (drawn_) MoveTerminalCursor(model_.Column(), model_.Row());
  if (out_.empty()) return;
  std::string bytes;
  bytes.swap(out_);
  WriteOutAll(bytes);
}

void PosixConsole::ShowCursorShape(uint8_t startLine, uint8_t endLine) {
  if (!drawn_) return;
  (void)endLine;
  // A cursor that starts low in the cell is the underline, else the block.
  cursorShape_ = startLine >= 8 ? "\x1b[3 q" : "\x1b[1 q";
  out_ += cursorShape_;
  Flush();
}

void PosixConsole::EnterInputMode() {
  // Keys one by one, unseen, only from the first key needed on; until then
  // the terminal keeps the modes its user, or a pager, gave it.
  if (!onTerminal_) return;
  if (drawn_) {
    if (!keyModeTried_) EnterKeyMode();
    keyModeTried_ = true;
    return;
  }
  // In the middle of a typed line the terminal shows where the user is.
  if (lineUnderWay_) return;
  const bool line = FieldKeysWanted();
  // The mode first: a key pressed as soon as the prompt shows is taken in it.
  if (!keyModeTried_ || line != lineModeOn_) {
    keyModeTried_ = true;
    lineModeOn_ = line;
    if (line) EnterLineMode();
    else EnterKeyMode();
  }
  teletype_.ReachCursor();
  if (line) {
    teletype_.LineTypedFromCursor();
    lineUnderWay_ = true;
  }
  Flush();
}

bool PosixConsole::NoInputCanHaveCome() const {
  const KeyDecoder& decoder = lineModeOn_ ? lineDecoder_ : decoder_;
  return arrivalsSignalled_ && !endOfInput_ && !decoder.Pending() && !KeysMayHaveArrived();
}

PosixConsole::InputWait PosixConsole::EndOfInput() {
  endOfInput_ = true;
  return InputWait::kEnded;
}

PosixConsole::InputWait PosixConsole::ReadInput(std::deque<uint8_t>& codes) {
  char bytes[256];
  ssize_t n = ::read(inputFd_, bytes, sizeof bytes);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return InputWait::kInterrupted;
  if (n <= 0) return EndOfInput();
  if (arrivalsSignalled_) NoteKeyArrival();
  // The line mode reads a line at most at a time: its end comes last, and
  // the terminal has shown it.
  std::string_view typed(bytes, static_cast<size_t>(n));
  if (lineUnderWay_ && typed.back() == '\n') {
    lineUnderWay_ = false;
    teletype_.TypedLineEnded();
  }
  // A sequence the decoder knows no key for gives none: the line would be
  // taken without what the terminal showed of it. It stands as a key that
  // types no character: an extended code no key has.
  if (lineModeOn_ && HoldsEscapeSequence(typed)) {
    codes.push_back(0);
    codes.push_back(0);
  }
  InputDecoder().Feed(typed, codes);
  return InputWait::kRead;
}

PosixConsole::InputWait PosixConsole::WaitForInput(bool wait, std::deque<uint8_t>& codes) {
  if (arrivalsSignalled_) ForgetKeyArrivals();
  int timeout = InputDecoder().Pending() ? kEscapeWaitMs : (wait ? -1 : 0);
  // A negative descriptor is passed over: without a terminal, no notice.
  struct pollfd watched[2] = {{inputFd_, POLLIN, 0}, {RepaintNoticeFd(), POLLIN, 0}};
  const pollfd& input = watched[0];
  const pollfd& notice = watched[1];
  int ready = ::poll(watched, 2, timeout);
  if (ready < 0) {
    // Interrupted, the caller looks at the break flag.
    return errno == EINTR ? InputWait::kInterrupted : EndOfInput();
  }
  if (ready == 0) {
    if (InputDecoder().Pending()) InputDecoder().Settle(codes);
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
  if (onTerminal_ && (input.revents & (POLLHUP | POLLERR)) == 0 &&
      ::ioctl(inputFd_, FIONREAD, &available) == 0 && available == 0) {
    return InputWait::kInterrupted;
  }
  return ReadInput(codes);
}

bool PosixConsole::FetchKeys(bool wait, std::deque<uint8_t>& codes) {
  // Only a terminal is a keyboard.
  if (!onTerminal_) return false;
  // Continued in the background: the keys typed are the shell's. The
  // caller looks for the foreground again before the next wait.
  if (onTerminal_ && WaitingForForeground()) {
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
    if (got == InputWait::kRead && !InputDecoder().Pending() && (codes.size() > before || !wait)) {
      return true;
    }
  }
  InputDecoder().Settle(codes);
  return false;
}

bool PosixConsole::InputIsSeekable() const {
  struct stat input {};
  return ::fstat(inputFd_, &input) == 0 && S_ISREG(input.st_mode) &&
         ::lseek(inputFd_, 0, SEEK_CUR) >= 0;
}

PosixConsole::LineRead PosixConsole::ReadInputLine(std::string& line) {
  if (onTerminal_) return LineRead::kEnded;
  // From a file, a block at a time and the position set back to just after
  // the line; from a pipe, byte by byte: a byte read is gone for the next
  // reader.
  const bool seekable = InputIsSeekable();
  char bytes[kLongestAnswerLine];
  while (line.size() < kLongestAnswerLine) {
    const size_t wanted = seekable ? kLongestAnswerLine - line.size() : 1;
    ssize_t n = ::read(inputFd_, bytes, wanted);
    if (n < 0 && errno == EINTR) return LineRead::kInterrupted;
    if (n <= 0) return LineRead::kEnded;
    std::string_view got(bytes, static_cast<size_t>(n));
    const size_t end = got.find('\n');
    line.append(got.substr(0, end));
    if (end == std::string_view::npos) continue;
    if (end + 1 < got.size()) {
      (void)::lseek(inputFd_, -static_cast<off_t>(got.size() - end - 1), SEEK_CUR);
    }
    return LineRead::kLine;
  }
  return LineRead::kLine;
}

// Standard output, or standard error where standard output holds the job's
// data; -1 when that is the terminal the screen was drawn on.
int PosixConsole::FinalScreenDescriptor() const {
  int fd = FinalScreenGoesToStandardError() ? STDERR_FILENO : STDOUT_FILENO;
  if (onTerminal_ && SameTerminal(fd, terminalFd_)) return -1;
  return fd;
}

void PosixConsole::Finish(bool afterError) {
  if (finished_) return;
  finished_ = true;
  // Gone before the cursor moves on: an error report stands on its row.
  HideProgress();
  if (arrivalsSignalled_) StopWatchingKeyArrivals();
  if (afterError && model_.Column() != 1) {
    model_.Put('\r');
    model_.Put('\n');
  }
  if (onTerminal_) {
    if (!outputBroken_) {
      if (drawn_) MoveTerminalCursor(model_.Column(), model_.Row());
      else teletype_.EndOnFreshLine();
      int error;
      (void)WriteFully(terminalFd_, out_, &error);  // the modes go back all the same
      out_.clear();
    }
    // Before the final screen goes out: a pager reading it must find the
    // terminal in the modes it was given.
    LeaveProgramMode();
  }
  int fd = FinalScreenDescriptor();
  if (fd < 0) return;
  int error;
  // A screen nobody gets is a failed write; while a run-time error is being
  // reported, that report stands. A reader who has left takes nothing from
  // the job: the rest of the screen is dropped.
  if (!WriteFully(fd, FinalScreenText(model_), &error) && !afterError && !ReaderHasLeft(error)) {
    FailWritingStream(error, fd == STDERR_FILENO ? "standard error" : "standard output");
  }
}

void StartConsole() { UseConsole(PosixConsole::Open()); }
