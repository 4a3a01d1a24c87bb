#include "platform/put_back_at_end.h"

#include <atomic>

namespace {

// Read by signal handlers: set the context before the action, take the
// action before the context.
std::atomic<void (*)(void*)> pendingAction{nullptr};
std::atomic<void*> pendingContext{nullptr};

static_assert(std::atomic<void (*)(void*)>::is_always_lock_free);
static_assert(std::atomic<void*>::is_always_lock_free);

}  // namespace

void PutBackAtEnd(void (*action)(void*), void* context) {
  pendingAction.store(nullptr);
  pendingContext.store(context);
  pendingAction.store(action);
}

void PutBackNow() {
  void (*action)(void*) = pendingAction.exchange(nullptr);
  if (action) action(pendingContext.load());
}

void ForgetPutBack() { pendingAction.store(nullptr); }
