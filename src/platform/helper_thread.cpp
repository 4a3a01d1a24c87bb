#include "platform/helper_thread.h"

#include <thread>

namespace {

thread_local bool onHelperThread = false;
HelperRule helperRule = HelperRule::kWhereTheyPay;

}  // namespace

void SetHelperRule(HelperRule rule) { helperRule = rule; }

bool StartHelper(HelperThread* helper, void (*work)(void* context), void* context) {
  if (helperRule == HelperRule::kNever) return false;
  if (helperRule == HelperRule::kWhereTheyPay && !SecondProcessor()) return false;
  helper->work = work;
  helper->context = context;
  if (!StartHelperThread(helper)) return false;
  helper->running = true;
  return true;
}

bool OnHelperThread() { return onHelperThread; }

void RelaxWhileWaiting(int look) {
  // Both threads may share one processor for a while, until the system
  // moves one: every eighth look lets the other run at once.
  if (look % 8 == 7) {
    std::this_thread::yield();
    return;
  }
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
