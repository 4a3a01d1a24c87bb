#include "platform/settings_folder.h"

#include <windows.h>

#include <string_view>

#include "platform/windows/wide_text.h"

namespace {

// A drive's root ("C:\...") or a share ("\\server\..."): a relative path
// would name a folder beside wherever the program happens to run.
bool IsAbsolute(const std::wstring& path) {
  if (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) return true;
  return path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\';
}

}  // namespace

std::string UserSettingsFolder() {
  // The user's roaming application data.
  std::wstring folder(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetEnvironmentVariableW(L"APPDATA", folder.data(), static_cast<DWORD>(folder.size()));
    if (n == 0) return "";
    if (n < folder.size()) {
      folder.resize(n);
      break;
    }
    folder.resize(n);  // n counts the terminating zero when the buffer is short
  }
  while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  return IsAbsolute(folder) ? Utf8FromWide(folder) : "";
}

// A Windows program lies beside its language file or takes the user's: no
// folder of the machine's is looked in.
std::string InstallationSettingsFolder(std::string_view) { return ""; }
