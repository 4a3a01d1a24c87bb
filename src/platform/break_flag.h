// Ctrl-Break: the signal handler raises the flag, the console acts on it at
// its next key read or write.
#pragma once

void RequestBreak();
bool BreakRequested();
void ClearBreakRequest();
