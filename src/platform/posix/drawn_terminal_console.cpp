#include "platform/posix/drawn_terminal_console.h"

#include <sys/ioctl.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>

#include "platform/cp437.h"
#include "platform/posix/terminal_session.h"

namespace {

// The terminal never wraps or scrolls by itself, out of step with the model;
// rows are cut at its width.
constexpr char kNoAutoWrap[] = "\x1b[?7l";

// ANSI colour of each of the PC's eight base colours.
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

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

}  // namespace

DrawnTerminalConsole::DrawnTerminalConsole(int fd, dev_t device) : TerminalConsole(fd, device) {
  // Colours are off for whoever sets NO_COLOR, unless it is empty.
  const char* noColor = std::getenv("NO_COLOR");
  noColor_ = noColor != nullptr && *noColor != '\0';
  lightBackground_ = BackgroundIsLight();
  ReadTerminalSize();
  model_.SetListener(this);
  out_ += kNoAutoWrap;
}

void DrawnTerminalConsole::ReadTerminalSize() {
  struct winsize size {};
  bool known = ::ioctl(TerminalFd(), TIOCGWINSZ, &size) == 0;
  terminalColumns_ = known && size.ws_col > 0 ? std::min<int>(size.ws_col, ScreenModel::kColumns)
                                              : ScreenModel::kColumns;
  terminalRows_ = known && size.ws_row > 0 ? size.ws_row : model_.Rows();
}

void DrawnTerminalConsole::MoveTerminalCursor(int column, int row) {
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

void DrawnTerminalConsole::SendColor(uint8_t color) {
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

void DrawnTerminalConsole::CellChanged(int column, int row) {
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

void DrawnTerminalConsole::ScrolledUp() {
  // Only a terminal of the model's height scrolls as the model did.
  if (terminalRows_ != model_.Rows()) {
    Redraw();
    return;
  }
  // A line feed on the bottom row scrolls the terminal as the model did.
  MoveTerminalCursor(1, model_.Rows());
  out_ += '\n';
}

void DrawnTerminalConsole::Cleared() {
  SendColor(model_.Color());
  out_ += "\x1b[H\x1b[2J";
  terminalColumn_ = 1;
  terminalRow_ = 1;
}

void DrawnTerminalConsole::Bell() { out_ += '\a'; }

void DrawnTerminalConsole::Redraw() {
  terminalColor_ = -1;
  out_ += "\x1b[0m\x1b[H\x1b[2J";
  terminalColumn_ = terminalRow_ = 1;
  for (int row = 1; row <= model_.Rows(); ++row) {
    for (int column = 1; column <= ScreenModel::kColumns; ++column) {
      if (model_.At(column, row).character != ' ') CellChanged(column, row);
    }
  }
}

void DrawnTerminalConsole::Repaint() {
  ReadTerminalSize();
  // A stop gave the terminal its own wrapping and cursor shape back.
  out_ += kNoAutoWrap;
  out_ += cursorShape_;
  Redraw();
}

int64_t DrawnTerminalConsole::CoarseMilliseconds() {
  // The coarse clock is read in the vDSO: no system call at each step of a copy.
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void DrawnTerminalConsole::DrawProgressRow(int row, std::string_view text) {
  // In the background it would land among the shell's lines.
  if (OutputBroken() || row > terminalRows_ || WaitingForForeground()) return;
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
  if (!Finished()) Flush();
}

void DrawnTerminalConsole::BeginOperation() {
  TerminalConsole::BeginOperation();
  // In the background the screen is the shell's; the repaint comes once the
  // program is in the foreground again.
  if (!WaitingForForeground() && TakeRepaintNotice()) {
    Repaint();
    ForgetProgressRow();
    Flush();
  }
}

void DrawnTerminalConsole::Flush() {
  if (!OutputBroken()) MoveTerminalCursor(model_.Column(), model_.Row());
  TerminalConsole::Flush();
}

void DrawnTerminalConsole::ShowCursorShape(uint8_t startLine, uint8_t endLine) {
  (void)endLine;
  // A cursor that starts low in the cell is the underline, else the block.
  cursorShape_ = startLine >= 8 ? "\x1b[3 q" : "\x1b[1 q";
  out_ += cursorShape_;
  Flush();
}

void DrawnTerminalConsole::EnterInputMode() {
  // Keys one by one, unseen, only from the first key needed on; until then
  // the terminal keeps the modes its user, or a pager, gave it.
  if (!keyModeTried_) EnterKeyMode();
  keyModeTried_ = true;
}
