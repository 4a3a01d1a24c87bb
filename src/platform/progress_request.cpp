#include "platform/progress_request.h"

#include <atomic>

namespace {
// Raised in a signal handler: lock-free, so safe there.
std::atomic<bool> progressAsked{false};
static_assert(std::atomic<bool>::is_always_lock_free);
}  // namespace

void NoteProgressRequest() { progressAsked = true; }
// Looked at before every step of the copy: a plain read while nobody asks.
bool ProgressAsked() {
  return progressAsked.load(std::memory_order_relaxed) && progressAsked.exchange(false);
}
void ForgetProgressRequests() { progressAsked = false; }
