// The user's settings folder, as the program finds it, pointed at a folder
// of the test's own, whatever the environment that runs the tests holds.
#pragma once

#include <string>

class ScopedUserSettings {
 public:
  // An absolute path in the system's own syntax.
  explicit ScopedUserSettings(const std::string& folder);
  ~ScopedUserSettings();
  ScopedUserSettings(const ScopedUserSettings&) = delete;
  ScopedUserSettings& operator=(const ScopedUserSettings&) = delete;

 private:
  std::string old_;
  bool had_ = false;
};
