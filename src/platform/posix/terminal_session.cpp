#include "platform/posix/terminal_session.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

#include "platform/break_flag.h"

namespace {

int terminalFd = -1;
struct termios savedModes;
struct termios programModes;
volatile std::sig_atomic_t inProgramMode = 0;
volatile std::sig_atomic_t resumed = 0;

// Default colours, the terminal's own cursor shape, the cursor shown,
// wrapping at the margin again.
constexpr char kResetSequence[] = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h";

void SetHandler(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a waiting key read sees the signal
  sigaction(signal, &action, nullptr);
}

void OnBreak(int) { RequestBreak(); }

void OnFatalSignal(int signal) {
  LeaveProgramMode();
  SetHandler(signal, SIG_DFL);
  raise(signal);
}

void OnStop(int) {
  int savedErrno = errno;
  LeaveProgramMode();
  SetHandler(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  // Going on after the stop.
  SetHandler(SIGTSTP, OnStop);
  if (terminalFd >= 0 && tcsetattr(terminalFd, TCSADRAIN, &programModes) == 0) {
    inProgramMode = 1;
    resumed = 1;
  }
  errno = savedErrno;
}

}  // namespace

bool EnterProgramMode(int fd) {
  if (tcgetattr(fd, &savedModes) != 0) return false;
  programModes = savedModes;
  programModes.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  programModes.c_oflag &= ~OPOST;
  programModes.c_lflag &= ~(ECHO | ECHONL | ICANON | IEXTEN);  // ISIG stays: Ctrl-C, Ctrl-Z
  programModes.c_cc[VMIN] = 1;
  programModes.c_cc[VTIME] = 0;
  terminalFd = fd;
  for (int signal : {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    SetHandler(signal, OnFatalSignal);
  }
  SetHandler(SIGTSTP, OnStop);
  if (tcsetattr(fd, TCSADRAIN, &programModes) != 0) return false;
  inProgramMode = 1;
  return true;
}

void LeaveProgramMode() {
  if (!inProgramMode) return;
  inProgramMode = 0;
  (void)!write(terminalFd, kResetSequence, sizeof kResetSequence - 1);
  tcsetattr(terminalFd, TCSADRAIN, &savedModes);
}

void CatchBreakSignal() { SetHandler(SIGINT, OnBreak); }

bool TakeResumeNotice() {
  if (!resumed) return false;
  resumed = 0;
  return true;
}
