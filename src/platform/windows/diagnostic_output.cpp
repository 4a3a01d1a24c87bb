/*
 * Sends diagnostic text to standard error; without a usable handle it is dropped, and a failed
 * write goes unreported.
 */
#include "platform/diagnostic_output.h"

#include <windows.h>

#include "platform/windows/text_output.h"

void WriteDiagnosticLines(std::string_view lines) {
  HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  (void)WriteText(handle, lines);
}
