#include "platform/windows/final_screen_output.h"

#include <windows.h>

#include "platform/final_screen.h"
#include "platform/program_end.h"
#include "platform/windows/system_errors.h"
#include "platform/windows/text_output.h"

void WriteFinalScreenOut(const ScreenModel& screen, bool drawnOnConsole, bool toError,
                         bool afterError) {
  HANDLE handle = GetStdHandle(toError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  // The drawn screen is there already.
  if (drawnOnConsole && IsConsole(handle)) return;
  if (WriteText(handle, FinalScreenText(screen)) || afterError) return;
  // A reader who has left takes nothing from the job: the rest is dropped.
  const int error = LastErrno();
  if (ReaderHasLeft(error)) return;
  FailWritingStream(error, toError ? "standard error" : "standard output");
}
