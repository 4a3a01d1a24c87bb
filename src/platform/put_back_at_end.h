// What the program changed for its own use and must put back however it
// ends: through its own endings, and through the signals that end it.
#pragma once

// `action` runs once, with `context`, when the program ends, unless it ran
// or was forgotten before. It runs inside signal handlers too, so it may use
// only what is safe there. One action at a time: a new one replaces the old.
void PutBackAtEnd(void (*action)(void* context), void* context);
// Runs the action now, if there is one, and forgets it. Safe in a signal
// handler.
void PutBackNow();
// Forgets the action without running it.
void ForgetPutBack();
