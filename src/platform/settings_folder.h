// Where the user's own settings lie, as the system has it, so that each
// user may have files of their own beside what an installation shares.
#pragma once

#include <string>

// The folder for the user's settings files, without a separator at its
// end (but for the root); empty when the system names none.
std::string UserSettingsFolder();
