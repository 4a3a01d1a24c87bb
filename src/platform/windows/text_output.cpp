/*
 * Tests whether the handle is a console, then sends the text in one UTF-16 call or as its own
 * bytes, piece by piece.
 */
#include "platform/windows/text_output.h"

#include <algorithm>
#include <string>

#include "platform/windows/wide_text.h"

namespace {

bool WriteWhole(HANDLE handle, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    DWORD asked = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
    // Success with 0 bytes written counts as failure, or the loop would never end.
    if (!WriteFile(handle, bytes.data() + done, asked, &written, nullptr) || written == 0) {
      return false;
    }
    done += written;
  }
  return true;
}

}  // namespace

bool IsConsole(HANDLE handle) {
  DWORD mode;
  return GetConsoleMode(handle, &mode) != 0;
}

bool WriteText(HANDLE handle, std::string_view utf8) {
  if (!IsConsole(handle)) return WriteWhole(handle, utf8);
  const std::wstring wide = WideFromUtf8(utf8);
  DWORD done = 0;
  // Both counts are UTF-16 units, so a partial write gives false.
  return WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &done, nullptr) &&
         done == wide.size();
}
