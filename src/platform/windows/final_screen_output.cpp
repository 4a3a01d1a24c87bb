/*
 * Renders the screen model as text and sends it to whichever standard handle is free of data. A
 * console gets UTF-16 in one call, anything else gets UTF-8 bytes through a loop. Without a usable
 * handle it returns with nothing reported.
 */
#include "platform/windows/final_screen_output.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/final_screen.h"
#include "platform/program_end.h"
#include "platform/windows/standard_output.h"
#include "platform/windows/system_errors.h"
#include "platform/windows/wide_text.h"

namespace {

bool WriteWhole(HANDLE handle, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    // At most 1 MiB a call, so the cast to DWORD cannot cut a larger size: 2,500,000 bytes are
    // asked for as 1,048,576 twice, then 402,848.
    DWORD asked = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
    // A call that succeeds but takes nothing also ends the loop, which might otherwise never
    // finish.
    if (!WriteFile(handle, bytes.data() + done, asked, &written, nullptr) || written == 0) {
      return false;
    }
    done += written;
  }
  return true;
}

}  // namespace

void WriteFinalScreenOut(const ScreenModel& screen, bool drawnOnConsole, bool afterError) {
  HANDLE handle = GetStdHandle(StandardOutputHoldsData() ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  const std::string text = FinalScreenText(screen);
  DWORD mode;
  bool written;
  if (GetConsoleMode(handle, &mode)) {
    if (drawnOnConsole) return;
    // At a console the glyphs go as Unicode, right in any code page.
    std::wstring wide = WideFromUtf8(text);
    DWORD done;
    written = WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &done, nullptr);
  } else {
    // Elsewhere as UTF-8, the same bytes as on other systems.
    written = WriteWhole(handle, text);
  }
  if (!written && !afterError) {
    FailWritingStream(LastErrno(),
                      StandardOutputHoldsData() ? "standard error" : "standard output");
  }
}
