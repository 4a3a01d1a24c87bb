// Ctrl-C and Ctrl-Break reach the program through the system's control
// handler, on a thread of their own: the handler raises the shared break
// flag and signals an event that a wait for a key also waits on.
#pragma once

// Installs the handler; the event is null when it could not be made.
void CatchBreakEvents();
void* BreakEvent();
