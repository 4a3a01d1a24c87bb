#include <windows.h>

#include <cstring>

#include "platform/helper_thread.h"

namespace {

DWORD WINAPI RunHelper(void* helper) {
  RunHelperWork(static_cast<HelperThread*>(helper));
  return 0;
}

}  // namespace

bool SecondProcessor() {
  DWORD_PTR process = 0, system = 0;
  // Unknown counts as more than one: the thread then costs little.
  if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system)) return true;
  return (process & (process - 1)) != 0;
}

// The console's Ctrl-C arrives on a thread of the system's own, which only
// raises the break flag: nothing needs keeping away from the helper.
bool StartHelperThread(HelperThread* helper) {
  HANDLE thread = ::CreateThread(nullptr, 0, RunHelper, helper, 0, nullptr);
  if (thread == nullptr) return false;
  static_assert(sizeof thread <= sizeof helper->native);
  std::memcpy(helper->native, &thread, sizeof thread);
  return true;
}

void JoinHelper(HelperThread* helper) {
  if (!helper->running) return;
  HANDLE thread = nullptr;
  std::memcpy(&thread, helper->native, sizeof thread);
  ::WaitForSingleObject(thread, INFINITE);
  ::CloseHandle(thread);
  helper->running = false;
}
