// The terminal's modes for the run: entered once at the start and left on
// every way out, signals included.
#pragma once

// Saves the terminal's modes and switches to the program's own: no line
// editing, no echo, no output processing. Signals that end or stop the
// program put the modes back first. False when `fd` is no terminal.
bool EnterProgramMode(int fd);

// Puts the saved modes back and resets colours and cursor shape. Safe to
// call more than once, and from a signal handler.
void LeaveProgramMode();

// Ctrl-C raises the break flag; the console acts on it. Used with or
// without a terminal.
void CatchBreakSignal();

// True once after the program went on from a Ctrl-Z stop: the screen wants
// repainting, since the shell drew over it.
bool TakeResumeNotice();
