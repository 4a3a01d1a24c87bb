// The terminal the program draws on, and the program's own modes on it
// (keys one by one, or a typed line): both left as the user had them on
// every way out, signals included. Drawing alone changes none of the
// terminal's modes; the program's are entered only when a key is needed,
// so that a program sharing the terminal (a pager reading the output) keeps
// the modes it set.
#pragma once

// The program draws on `fd` from now on, or only prints lines on it
// (`drawn` false: a terminal that cannot be drawn on). Signals that end or
// stop the program first give the terminal back its colours, cursor shape
// and wrapping, when drawn, and its modes when the key or line mode is on.
void StartTerminalSession(int fd, bool drawn);

// Saves the terminal's modes and switches to the key mode: no line editing,
// no echo, no output processing. False when that fails; true at once when
// the key mode is on already.
bool EnterKeyMode();
// As EnterKeyMode, for the line mode: the terminal's own modes, with its
// line editing and echo on.
bool EnterLineMode();

// Puts the saved modes back (when the key or line mode is on) and resets
// colours, cursor shape and wrapping (when drawn). Safe to call more than once, and from a signal
// handler.
void LeaveProgramMode();

// Ctrl-C raises the break flag; the console acts on it. Every other signal
// that would end the program (SIGTERM, SIGHUP, SIGALRM, a crash's ...) first
// puts back what the job changed for itself, and the terminal's modes when
// they were changed, and then ends it as it would have. SIGUSR1 asks the
// copy for its progress and ends nothing. A signal ignored when the program
// started stays ignored. Used with or without a terminal.
void CatchBreakSignal();

// After a Ctrl-Z stop the program's mode and the drawing come back only once the
// program's group is the terminal's foreground group again: at once when fg
// continues it, later when bg continued it. Until then the shell's modes
// stay as the shell set them, and WaitingForForeground is true;
// LookForForeground, called while it is, gives them back as soon as the
// program is in the foreground (a shell's fg sends a program that already
// runs no signal).
bool WaitingForForeground();
void LookForForeground();

// True once after the program went on from a Ctrl-Z stop, or after the
// terminal changed its size: the screen wants repainting.
bool TakeRepaintNotice();
// Becomes readable when the notice is given, so that a wait for a key ends;
// -1 when there is none. Emptied by ClearRepaintNoticeFd; the notice itself
// is given before the descriptor becomes readable.
int RepaintNoticeFd();
void ClearRepaintNoticeFd();
