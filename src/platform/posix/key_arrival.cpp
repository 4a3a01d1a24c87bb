#include "platform/posix/key_arrival.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace {

// Raised at the start, so that the first test looks at the input.
volatile std::sig_atomic_t arrived = 1;
int watchedFd = -1;
int savedFlags = 0;

#ifdef F_SETSIG
// Ignored by default: a stray one harms no other process.
constexpr int kArrivalSignal = SIGURG;
#else
constexpr int kArrivalSignal = SIGIO;
#endif

void OnArrival(int) { arrived = 1; }

}  // namespace

bool WatchKeyArrivals(int fd) {
  struct sigaction action {};
  action.sa_handler = OnArrival;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // file reads and writes go on undisturbed
  if (sigaction(kArrivalSignal, &action, nullptr) != 0) return false;
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return false;
#ifdef F_SETSIG
  if (::fcntl(fd, F_SETSIG, kArrivalSignal) != 0) return false;
#endif
  // A terminal aims the signal at its foreground process group when O_ASYNC
  // is set; the owner set afterwards makes it this process alone.
  if (::fcntl(fd, F_SETFL, flags | O_ASYNC) != 0) return false;
  // Files that cannot signal drop the flag silently.
  if (::fcntl(fd, F_SETOWN, ::getpid()) != 0 || (::fcntl(fd, F_GETFL) & O_ASYNC) == 0) {
    ::fcntl(fd, F_SETFL, flags);
    return false;
  }
  watchedFd = fd;
  savedFlags = flags;
  arrived = 1;
  return true;
}

int KeyArrivalSignal() { return kArrivalSignal; }

bool KeysMayHaveArrived() { return arrived != 0; }
void ForgetKeyArrivals() { arrived = 0; }
void NoteKeyArrival() { arrived = 1; }

void StopWatchingKeyArrivals() {
  if (watchedFd < 0) return;
  ::fcntl(watchedFd, F_SETFL, savedFlags);
#ifdef F_SETSIG
  ::fcntl(watchedFd, F_SETSIG, 0);
#endif
  watchedFd = -1;
  arrived = 1;
}
