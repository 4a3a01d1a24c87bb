// What a run without a terminal leaves on its standard output: the screen
// as it stood at the end, as plain text lines.
#pragma once

#include <string>

#include "platform/screen_model.h"

// Every row up to the last one that holds a character, each without its
// trailing blanks and ended by a line feed, in UTF-8.
std::string FinalScreenText(const ScreenModel& screen);
