#include "platform/posix/terminal_session.h"

#include <fcntl.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <initializer_list>

#include "platform/break_flag.h"
#include "platform/posix/key_arrival.h"
#include "platform/progress_request.h"
#include "platform/put_back_at_end.h"

namespace {

int terminalFd = -1;
struct termios savedModes;
struct termios keyModes;
// A terminal that cannot be drawn on takes a field's answer as a line.
struct termios lineModes;
volatile std::sig_atomic_t drawing = 0;
// The program's own modes are in force: the key mode or the line mode.
volatile std::sig_atomic_t programModesOn = 0;
// Which of the two is the program's: the one in force while they are on,
// and the one that comes back after a stop.
volatile std::sig_atomic_t lineModeChosen = 0;
volatile std::sig_atomic_t repaintWanted = 0;
// Stopped by Ctrl-Z, and not yet given back what the stop took: the
// program's modes and the drawing, which come back once the program is in
// the foreground again.
volatile std::sig_atomic_t suspended = 0;
volatile std::sig_atomic_t resumeProgramModes = 0;
volatile std::sig_atomic_t resumeDrawing = 0;
// Written to when the screen wants repainting: a wait for a key that began
// just before ends all the same.
int noticePipe[2] = {-1, -1};

// Default colours, the terminal's own cursor shape, the cursor shown,
// wrapping at the margin again.
constexpr char kResetSequence[] = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h";

// Without SA_RESTART a waiting key read sees the signal.
void SetHandler(int signal, void (*handler)(int), int flags = 0,
                std::initializer_list<int> blocked = {}) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int other : blocked) sigaddset(&action.sa_mask, other);
  action.sa_flags = flags;
  sigaction(signal, &action, nullptr);
}

void SetSignalBlocked(int signal, bool blocked, sigset_t* old = nullptr) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  pthread_sigmask(blocked ? SIG_BLOCK : SIG_UNBLOCK, &set, old);
}

void OnBreak(int) { RequestBreak(); }

void OnProgressRequest(int) { NoteProgressRequest(); }

const struct termios* ProgramModes() { return lineModeChosen ? &lineModes : &keyModes; }

// The value that switches a special character of the terminal off.
cc_t DisabledCharacter() {
  const long value = fpathconf(terminalFd, _PC_VDISABLE);
  return value == -1 ? static_cast<cc_t>(_POSIX_VDISABLE) : static_cast<cc_t>(value);
}

// The modes of the program's own, `lines` or keys, from the terminal's.
bool EnterProgramModes(bool lines) {
  if (programModesOn && (lineModeChosen != 0) == lines) return true;
  if (!programModesOn) {
    if (terminalFd < 0 || tcgetattr(terminalFd, &savedModes) != 0) return false;
    keyModes = savedModes;
    keyModes.c_iflag &= ~tcflag_t{IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON};
    keyModes.c_oflag &= ~tcflag_t{OPOST};
    // ISIG stays: Ctrl-C, Ctrl-Z.
    keyModes.c_lflag &= ~tcflag_t{ECHO | ECHONL | ICANON | IEXTEN};
    keyModes.c_cc[VMIN] = 1;
    keyModes.c_cc[VTIME] = 0;
    // The terminal's own line editing, seen, and Enter ending the line.
    lineModes = savedModes;
    lineModes.c_iflag |= ICRNL;
    lineModes.c_lflag |= ICANON | ECHO | ISIG;
    // Ctrl-\ is a key while the program reads keys, not a quit.
    const cc_t off = DisabledCharacter();
    keyModes.c_cc[VQUIT] = off;
    lineModes.c_cc[VQUIT] = off;
  }
  lineModeChosen = lines ? 1 : 0;
  if (tcsetattr(terminalFd, TCSADRAIN, ProgramModes()) != 0) return false;
  programModesOn = 1;
  return true;
}

void WantRepaint() {
  repaintWanted = 1;
  char byte = 0;
  if (noticePipe[1] >= 0) (void)!write(noticePipe[1], &byte, 1);
}

bool InForeground() { return terminalFd >= 0 && tcgetpgrp(terminalFd) == getpgrp(); }

void OnRefusedTerminalChange(int) {}

// A change of the terminal from the background must never stop the
// program (a shell that has taken the terminal back would not continue it)
// and never undo the modes that shell set. While SIGTTOU is caught, the
// system refuses such a change with EINTR instead; in the foreground it
// goes through. A blocked or ignored SIGTTOU would let it through
// everywhere, so it is caught here, not blocked.
class TerminalChangeFromHere {
 public:
  TerminalChangeFromHere() {
    struct sigaction catching {};
    catching.sa_handler = OnRefusedTerminalChange;
    sigemptyset(&catching.sa_mask);
    catching.sa_flags = 0;
    sigaction(SIGTTOU, &catching, &saved_);
    SetSignalBlocked(SIGTTOU, false, &savedMask_);
  }
  ~TerminalChangeFromHere() {
    sigaction(SIGTTOU, &saved_, nullptr);
    pthread_sigmask(SIG_SETMASK, &savedMask_, nullptr);
  }
  TerminalChangeFromHere(const TerminalChangeFromHere&) = delete;
  TerminalChangeFromHere& operator=(const TerminalChangeFromHere&) = delete;

 private:
  struct sigaction saved_ {};
  sigset_t savedMask_{};
};

// The modes are set only while the program's group has the terminal.
bool SetModesInForeground(const struct termios& modes) {
  if (!InForeground()) return false;
  TerminalChangeFromHere guard;
  return tcsetattr(terminalFd, TCSADRAIN, &modes) == 0;
}

// Nobody has changed the modes since the program set its own.
bool ModesStillTheProgramsOwn() {
  struct termios now;
  if (tcgetattr(terminalFd, &now) != 0) return false;
  const struct termios& own = *ProgramModes();
  return now.c_iflag == own.c_iflag && now.c_oflag == own.c_oflag && now.c_cflag == own.c_cflag &&
         now.c_lflag == own.c_lflag && std::memcmp(now.c_cc, own.c_cc, sizeof now.c_cc) == 0;
}

// The modes the terminal had before the program's own. A shell that has taken
// the terminal back set modes of its own, which stay; one that keeps none
// (dash) finds the program's modes still there, and those go.
void PutSavedModesBack() {
  {
    TerminalChangeFromHere guard;
    if (InForeground() && tcsetattr(terminalFd, TCSADRAIN, &savedModes) == 0) return;
  }
  if (!ModesStillTheProgramsOwn()) return;
  // From the background: allowed while SIGTTOU is blocked.
  sigset_t old;
  SetSignalBlocked(SIGTTOU, true, &old);
  tcsetattr(terminalFd, TCSANOW, &savedModes);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

// Colours, cursor and wrapping back to the terminal's own, and its modes.
void GiveTerminalBack() {
  if (drawing || (suspended && resumeDrawing)) {
    drawing = 0;
    TerminalChangeFromHere guard;
    (void)!write(terminalFd, kResetSequence, sizeof kResetSequence - 1);
  }
  if (programModesOn) {
    programModesOn = 0;
    PutSavedModesBack();
  }
}

void OnFatalSignal(int signal) {
  PutBackNow();
  LeaveProgramMode();
  SetHandler(signal, SIG_DFL);
  // Ends the program once the handler returns: the signal waits till then.
  raise(signal);
}

// Every signal whose default action ends the process, but those that cannot
// be caught, Ctrl-C's, and the one that tells of arriving keys.
sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGHUP, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR2, SIGSEGV,
                     SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS}) {
    sigaddset(&set, signal);
  }
#ifdef SIGIO
  sigaddset(&set, SIGIO);
#endif
#ifdef SIGPWR
  sigaddset(&set, SIGPWR);
#endif
#ifdef SIGSTKFLT
  sigaddset(&set, SIGSTKFLT);
#endif
#ifdef SIGEMT
  sigaddset(&set, SIGEMT);
#endif
#ifdef SIGLOST
  sigaddset(&set, SIGLOST);
#endif
#ifdef SIGRTMIN
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&set, signal);
#endif
  sigdelset(&set, KeyArrivalSignal());
  return set;
}

// A signal ignored when the program started stays ignored: nohup's SIGHUP,
// the SIGINT of a command a script started in the background.
void CatchUnlessIgnored(int signal, void (*handler)(int), int flags, const sigset_t& blocked) {
  struct sigaction action {};
  if (sigaction(signal, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) return;
  action = {};
  action.sa_handler = handler;
  action.sa_mask = blocked;
  action.sa_flags = flags;
  sigaction(signal, &action, nullptr);
}

// After a stop: once the program's group has the terminal again, the key
// mode comes back and the screen is repainted. In the background (bg)
// nothing is touched; a fg then sends no SIGCONT to the running program,
// which looks for the foreground itself (LookForForeground).
void GoOnIfForeground() {
  if (!suspended || !InForeground()) return;
  if (resumeProgramModes) {
    if (!SetModesInForeground(*ProgramModes())) return;
    programModesOn = 1;
  }
  suspended = 0;
  resumeProgramModes = 0;
  if (resumeDrawing) {
    drawing = 1;
    WantRepaint();
  }
}

bool ContinuePending() {
  sigset_t pending;
  return sigpending(&pending) == 0 && sigismember(&pending, SIGCONT) == 1;
}

void OnStop(int);

// SIGCONT waits while the stop's handler runs, so that the two never
// interleave.
void CatchStop() { SetHandler(SIGTSTP, OnStop, 0, {SIGCONT}); }

void OnStop(int) {
  int savedErrno = errno;
  // A second stop before the first was made good keeps what that one owes.
  if (!suspended) {
    resumeDrawing = drawing;
    resumeProgramModes = programModesOn;
    suspended = 1;
  }
  GiveTerminalBack();
  // A fg that came while this ran has continued the group already: stopping
  // now would leave nobody to continue the program.
  if (!ContinuePending()) {
    SetHandler(SIGTSTP, SIG_DFL);
    SetSignalBlocked(SIGTSTP, false);
    raise(SIGTSTP);
    // Going on after the stop.
    CatchStop();
  }
  GoOnIfForeground();
  errno = savedErrno;
}

void OnContinue(int) {
  int savedErrno = errno;
  GoOnIfForeground();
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
  CatchStop();
  // A call that a stop cut short (the modes set while in the background)
  // goes on once continued.
  SetHandler(SIGCONT, OnContinue, SA_RESTART, {SIGTSTP});
  // Text printed line by line has nothing to repaint.
  if (!drawn) return;
  // File reads and writes go on undisturbed; a key wait wakes all the same.
  SetHandler(SIGWINCH, OnResize, SA_RESTART);
  drawing = 1;
}

bool EnterKeyMode() { return EnterProgramModes(false); }

bool EnterLineMode() { return EnterProgramModes(true); }

void LeaveProgramMode() {
  GiveTerminalBack();
  // Nothing comes back after this, whatever continues the program.
  suspended = 0;
  resumeProgramModes = 0;
  resumeDrawing = 0;
}

bool WaitingForForeground() { return suspended != 0; }

void LookForForeground() {
  if (!suspended) return;
  // The stop's and the continue's handlers wait meanwhile.
  sigset_t stopSignals, old;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTSTP);
  sigaddset(&stopSignals, SIGCONT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, &old);
  GoOnIfForeground();
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void CatchBreakSignal() {
  sigset_t none;
  sigemptyset(&none);
  // Without SA_RESTART: a waiting key read or file call sees it.
  CatchUnlessIgnored(SIGINT, OnBreak, 0, none);
  // Calls that wait go on undisturbed; a key wait wakes all the same.
  CatchUnlessIgnored(SIGUSR1, OnProgressRequest, SA_RESTART, none);
  // With or without a terminal: what the job changed for itself is put back,
  // once. A second such signal, or a stop, waits until the first has put
  // everything back.
  const sigset_t ending = EndingSignals();
  sigset_t blocked = ending;
  sigaddset(&blocked, SIGTSTP);
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&ending, signal) == 1) {
      CatchUnlessIgnored(signal, OnFatalSignal, 0, blocked);
    }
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
