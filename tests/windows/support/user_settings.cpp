/*
 * Points APPDATA at the given folder while the object lives, then puts the old value back or
 * removes the variable. The whole process sees the change, so lifetimes must nest.
 */
#include "support/user_settings.h"

#include <windows.h>

#include "platform/windows/wide_text.h"

ScopedUserSettings::ScopedUserSettings(const std::string& folder) {
  wchar_t value[32768];
  DWORD n = GetEnvironmentVariableW(L"APPDATA", value, 32768);
  // 0 means unset or empty, and a length of 32768 or more means the value did not fit.
  had_ = n > 0 && n < 32768;
  if (had_) old_ = Utf8FromWide(std::wstring_view(value, n));
  SetEnvironmentVariableW(L"APPDATA", WideFromUtf8(folder).c_str());
}

ScopedUserSettings::~ScopedUserSettings() {
  SetEnvironmentVariableW(L"APPDATA", had_ ? WideFromUtf8(old_).c_str() : nullptr);
}
