/*
 * Gives the shared code the Windows answers about the running program, its path converted from
 * UTF-16 to UTF-8.
 */
#include "platform/own_program.h"

#include <windows.h>

#include "platform/windows/system_errors.h"
#include "platform/windows/wide_text.h"

int ExecutablePath(std::string* path) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return LastErrno();
    // A name that fills the buffer may have been cut.
    if (n < buffer.size()) {
      buffer.resize(n);
      *path = Utf8FromWide(buffer);
      return 0;
    }
    // A cut name gives n equal to the buffer's size, so 260 units are tried first, then 520, then
    // 1040.
    buffer.resize(buffer.size() * 2);
  }
}

long ProcessId() { return static_cast<long>(GetCurrentProcessId()); }

std::string_view PathSeparators() { return "\\/"; }

std::string_view SystemCredit() { return " - Win32"; }
