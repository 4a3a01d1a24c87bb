// The screen as text lines when the program ends, for whoever reads
// standard output (or standard error, where standard output holds the
// job's data) and did not see it drawn.
#pragma once

#include "platform/screen_model.h"

// Writes the screen on `fd`, standard output or standard error. A screen
// nobody gets is a failed write, the run-time error report; while one is
// being reported (`afterError`), that report stands. A reader who has left
// takes nothing from the job: the rest of the screen is dropped.
void WriteFinalScreenOut(const ScreenModel& screen, int fd, bool afterError);
