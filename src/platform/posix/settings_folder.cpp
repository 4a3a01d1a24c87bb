#include "platform/settings_folder.h"

#include <cstdlib>
#include <string_view>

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

std::string InstallationSettingsFolder(std::string_view prefix) {
  // As the file system hierarchy has it: /usr's settings in /etc, those of
  // a package of its own under /opt in /etc/opt, any other prefix's in its
  // own etc/ (/usr/local/etc).
  if (prefix == "/usr") return "/etc";
  constexpr std::string_view kOptional = "/opt/";
  if (prefix.starts_with(kOptional) && prefix.size() > kOptional.size() &&
      prefix.find('/', kOptional.size()) == std::string_view::npos) {
    return "/etc" + std::string(prefix);
  }
  return std::string(prefix) + "/etc";
}
