#include "platform/plain_output.h"

#include <windows.h>

#include <algorithm>

#include "platform/program_end.h"
#include "platform/windows/system_errors.h"
#include "platform/windows/wide_text.h"

// The system has no character set named by a locale: text for a person
// goes to a console as Unicode, right in any code page, and to a file or a
// pipe as UTF-8.
std::string LocaleCodeset() { return "UTF-8"; }

std::string CodesetOfLocaleName(std::string_view) { return "UTF-8"; }

std::string InCodeset(std::string_view utf8, const std::string& codeset) {
  if (codeset == "UTF-8") return std::string(utf8);
  // Any other set: ASCII, a character beyond it as "?".
  std::string out;
  for (wchar_t unit : WideFromUtf8(utf8)) {
    if (unit >= 0xDC00 && unit <= 0xDFFF) continue;  // the second half of a pair
    out += unit < 0x80 ? static_cast<char>(unit) : '?';
  }
  return out;
}

bool PrintPlainText(std::string_view utf8) {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE) return true;
  DWORD mode;
  DWORD done = 0;
  if (GetConsoleMode(output, &mode)) {
    std::wstring wide = WideFromUtf8(utf8);
    if (!WriteConsoleW(output, wide.data(), static_cast<DWORD>(wide.size()), &done, nullptr)) {
      FailWritingStream(LastErrno(), "standard output");
    }
    return true;
  }
  const std::string text = InCodeset(utf8, LocaleCodeset());
  for (size_t written = 0; written < text.size(); written += done) {
    DWORD asked = static_cast<DWORD>(std::min<size_t>(text.size() - written, 1u << 20));
    if (WriteFile(output, text.data() + written, asked, &done, nullptr) && done > 0) continue;
    const int error = LastErrno();
    if (ReaderHasLeft(error)) return false;
    FailWritingStream(error, "standard output");
  }
  return true;
}
