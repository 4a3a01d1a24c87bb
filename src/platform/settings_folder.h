// Where the user's own settings lie, and the administrator's for an
// installation, as the system has them, so that each user, and each
// machine, may have files of their own beside what an installation shares.
#pragma once

#include <string>
#include <string_view>

// The folder for the user's settings files, without a separator at its
// end (but for the root); empty when the system names none.
std::string UserSettingsFolder();

// The folder for the administrator's settings files of the installation in
// `prefix` (the folder above the executable's, without a separator at its
// end; empty for the root); empty when the system has no such folder.
std::string InstallationSettingsFolder(std::string_view prefix);
