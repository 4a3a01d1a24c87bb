// Ctrl-Break: the signal handler raises the flag, the console acts on it at
// its next key read or write.
#pragma once

void RequestBreak();
bool BreakRequested();
void ClearBreakRequest();

// From here on a Ctrl-Break waits: once the job's work is done, the run
// ends as completed all the same. False lets it act again.
void HoldBackBreaks(bool held);
bool BreaksHeldBack();
