/*
 * Points XDG_CONFIG_HOME elsewhere for the object's lifetime, then restores it, unset included.
 */
#include "support/user_settings.h"

#include <cstdlib>

ScopedUserSettings::ScopedUserSettings(const std::string& folder) {
  const char* old = std::getenv("XDG_CONFIG_HOME");
  had_ = old != nullptr;
  // Copied now: setenv may invalidate getenv's pointer.
  if (had_) old_ = old;
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
}

ScopedUserSettings::~ScopedUserSettings() {
  if (had_) setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
}
