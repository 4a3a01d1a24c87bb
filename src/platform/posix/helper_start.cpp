#include <pthread.h>
#include <sched.h>

#include <csignal>
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "platform/helper_thread.h"

namespace {

constexpr size_t kHelperStack = size_t{256} * 1024;

void* RunHelper(void* helper) {
  RunHelperWork(static_cast<HelperThread*>(helper));
  return nullptr;
}

}  // namespace

bool SecondProcessor() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  // Unknown counts as more than one: the thread then costs little.
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return true;
  return CPU_COUNT(&allowed) > 1;
}

bool StartHelperThread(HelperThread* helper) {
  // The new thread starts with the signals blocked that end the program or
  // wake its waits (a Ctrl-C, a terminal's hang-up, a resize): they go to the
  // job's thread. The faults a thread causes itself stay its own, so that
  // the crash handler still runs.
  sigset_t blocked, old;
  sigfillset(&blocked);
  for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) sigdelset(&blocked, fault);
  pthread_sigmask(SIG_SETMASK, &blocked, &old);
  // A small stack: the work calls little, and a low limit on the address
  // space should not turn the thread away.
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kHelperStack);
  pthread_t thread;
  const int error = pthread_create(&thread, &attributes, RunHelper, helper);
  pthread_attr_destroy(&attributes);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (error != 0) return false;
  static_assert(sizeof thread <= sizeof helper->native);
  std::memcpy(helper->native, &thread, sizeof thread);
  return true;
}

void JoinHelper(HelperThread* helper) {
  if (!helper->running) return;
  pthread_t thread;
  std::memcpy(&thread, helper->native, sizeof thread);
  pthread_join(thread, nullptr);
  helper->running = false;
}
