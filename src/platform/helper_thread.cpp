#include "platform/helper_thread.h"

namespace {

thread_local bool onHelperThread = false;
bool helpersRefused = false;

}  // namespace

void RefuseHelpers(bool refused) { helpersRefused = refused; }
bool HelpersRefused() { return helpersRefused; }

bool OnHelperThread() { return onHelperThread; }

void RelaxWhileWaiting() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

void RunHelperWork(HelperThread* helper) {
  onHelperThread = true;
  helper->work(helper->context);
}
