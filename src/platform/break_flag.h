// Ctrl-Break, pressed at any time: the system's layer raises the flag (a
// signal's handler, a console's own thread or its key events). Nothing acts
// on it there: the console does at its next key read or write, and
// ActOnBreak (console.h) wherever the work may wait or runs without either,
// between two calls for one move on the disk (calls_taking_breaks.h) and
// between the steps of a copy that reads no key.
#pragma once

void RequestBreak();
bool BreakRequested();
void ClearBreakRequest();

// From here on a Ctrl-Break waits: once the job's work is done, the run
// ends as completed all the same. False lets it act again.
void HoldBackBreaks(bool held);
bool BreaksHeldBack();
