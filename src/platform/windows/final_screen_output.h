// The final screen as text lines for whoever reads standard output, or
// standard error where standard output holds the job's data.
#pragma once

#include "platform/screen_model.h"

// Not written where that is the console the screen was drawn on. A screen
// that cannot be written is a failed write, unless a run-time error is
// being reported already or its reader has left.
// `toError`: standard output holds the job's data.
void WriteFinalScreenOut(const ScreenModel& screen, bool drawnOnConsole, bool toError,
                         bool afterError);
