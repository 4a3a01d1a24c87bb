#include "platform/helper_thread.h"

namespace {

thread_local bool onHelperThread = false;
bool helpersRefused = false;

}  // namespace

void RefuseHelpers(bool refused) { helpersRefused = refused; }
bool HelpersRefused() { return helpersRefused; }

bool OnHelperThread() { return onHelperThread; }

void RunHelperWork(HelperThread* helper) {
  onHelperThread = true;
  helper->work(helper->context);
}
