#include "platform/settings_folder.h"

#include <cstdlib>

namespace {

// Only an absolute path counts: a relative one would name a folder beside
// wherever the program happens to run.
const char* AbsolutePath(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && value[0] == '/' ? value : nullptr;
}

std::string WithoutSeparatorAtTheEnd(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace

std::string UserSettingsFolder() {
  // The base directory for user configuration: $XDG_CONFIG_HOME, else
  // $HOME/.config.
  if (const char* settings = AbsolutePath("XDG_CONFIG_HOME")) {
    return WithoutSeparatorAtTheEnd(settings);
  }
  if (const char* home = AbsolutePath("HOME")) {
    std::string folder = WithoutSeparatorAtTheEnd(home);
    return folder == "/" ? "/.config" : folder + "/.config";
  }
  return "";
}
