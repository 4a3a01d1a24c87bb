#include "platform/break_flag.h"

#include <atomic>

namespace {
// Raised in a signal handler, or on a system's own thread (a console's
// Ctrl-C): lock-free, so safe in a handler.
std::atomic<bool> breakRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);
bool breaksHeldBack = false;
}  // namespace

void RequestBreak() { breakRequested = true; }
bool BreakRequested() { return breakRequested; }
void ClearBreakRequest() { breakRequested = false; }
void HoldBackBreaks(bool held) { breaksHeldBack = held; }
bool BreaksHeldBack() { return breaksHeldBack; }
