#include "platform/posix/terminal_session.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

#include "platform/break_flag.h"
#include "platform/put_back_at_end.h"

namespace {

int terminalFd = -1;
struct termios savedModes;
struct termios programModes;
// A terminal that cannot be drawn on takes a field's answer as a line.
struct termios lineModes;
volatile std::sig_atomic_t drawing = 0;
// The program's modes, the key mode or the line mode, are in force.
volatile std::sig_atomic_t inKeyMode = 0;
volatile std::sig_atomic_t inLineMode = 0;
volatile std::sig_atomic_t repaintWanted = 0;
// Written to when the screen wants repainting: a wait for a key that began
// just before ends all the same.
int noticePipe[2] = {-1, -1};

// Default colours, the terminal's own cursor shape, the cursor shown,
// wrapping at the margin again.
constexpr char kResetSequence[] = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h";

// Without SA_RESTART a waiting key read sees the signal.
void SetHandler(int signal, void (*handler)(int), int flags = 0) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal, &action, nullptr);
}

void OnBreak(int) { RequestBreak(); }

const struct termios* ProgramModes() { return inLineMode ? &lineModes : &programModes; }

// The modes of the program's own, `lines` or keys, from the terminal's.
bool EnterProgramModes(bool lines) {
  if (inKeyMode && (inLineMode != 0) == lines) return true;
  if (!inKeyMode) {
    if (terminalFd < 0 || tcgetattr(terminalFd, &savedModes) != 0) return false;
    programModes = savedModes;
    programModes.c_iflag &=
        ~tcflag_t{IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON};
    programModes.c_oflag &= ~tcflag_t{OPOST};
    // ISIG stays: Ctrl-C, Ctrl-Z.
    programModes.c_lflag &= ~tcflag_t{ECHO | ECHONL | ICANON | IEXTEN};
    programModes.c_cc[VMIN] = 1;
    programModes.c_cc[VTIME] = 0;
    // The terminal's own line editing, seen, and Enter ending the line.
    lineModes = savedModes;
    lineModes.c_iflag |= ICRNL;
    lineModes.c_lflag |= ICANON | ECHO | ISIG;
  }
  inLineMode = lines ? 1 : 0;
  if (tcsetattr(terminalFd, TCSADRAIN, ProgramModes()) != 0) return false;
  inKeyMode = 1;
  return true;
}

void WantRepaint() {
  repaintWanted = 1;
  char byte = 0;
  if (noticePipe[1] >= 0) (void)!write(noticePipe[1], &byte, 1);
}

void OnFatalSignal(int signal) {
  PutBackNow();
  LeaveProgramMode();
  SetHandler(signal, SIG_DFL);
  raise(signal);
}

void OnStop(int) {
  int savedErrno = errno;
  bool wasDrawing = drawing != 0;
  bool hadKeyMode = inKeyMode != 0;
  LeaveProgramMode();
  SetHandler(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  // Going on after the stop.
  SetHandler(SIGTSTP, OnStop);
  if (hadKeyMode && tcsetattr(terminalFd, TCSADRAIN, ProgramModes()) == 0) inKeyMode = 1;
  if (wasDrawing) {
    drawing = 1;
    WantRepaint();
  }
  errno = savedErrno;
}

// The size is read again when the screen is repainted.
void OnResize(int) {
  int savedErrno = errno;
  WantRepaint();
  errno = savedErrno;
}

}  // namespace

void StartTerminalSession(int fd, bool drawn) {
  terminalFd = fd;
  if (pipe2(noticePipe, O_CLOEXEC | O_NONBLOCK) != 0) noticePipe[0] = noticePipe[1] = -1;
  // The signals that end the program are caught by CatchBreakSignal, with
  // or without a terminal.
  SetHandler(SIGTSTP, OnStop);
  // Text printed line by line has nothing to repaint.
  if (!drawn) return;
  // File reads and writes go on undisturbed; a key wait wakes all the same.
  SetHandler(SIGWINCH, OnResize, SA_RESTART);
  drawing = 1;
}

bool EnterKeyMode() { return EnterProgramModes(false); }

bool EnterLineMode() { return EnterProgramModes(true); }

void LeaveProgramMode() {
  if (drawing) {
    drawing = 0;
    (void)!write(terminalFd, kResetSequence, sizeof kResetSequence - 1);
  }
  if (inKeyMode) {
    inKeyMode = 0;
    tcsetattr(terminalFd, TCSADRAIN, &savedModes);
  }
}

void CatchBreakSignal() {
  SetHandler(SIGINT, OnBreak);
  // With or without a terminal: what the job changed for itself is put back.
  for (int signal : {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    SetHandler(signal, OnFatalSignal);
  }
}

int RepaintNoticeFd() { return noticePipe[0]; }

void ClearRepaintNoticeFd() {
  char bytes[64];
  while (noticePipe[0] >= 0 && read(noticePipe[0], bytes, sizeof bytes) > 0) {
  }
}

bool TakeRepaintNotice() {
  if (!repaintWanted) return false;
  repaintWanted = 0;
  return true;
}
