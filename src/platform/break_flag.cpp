#include "platform/break_flag.h"

#include <csignal>

namespace {
volatile std::sig_atomic_t breakRequested = 0;
bool breaksHeldBack = false;
}  // namespace

void RequestBreak() { breakRequested = 1; }
bool BreakRequested() { return breakRequested != 0; }
void ClearBreakRequest() { breakRequested = 0; }
void HoldBackBreaks(bool held) { breaksHeldBack = held; }
bool BreaksHeldBack() { return breaksHeldBack; }
