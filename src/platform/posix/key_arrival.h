// Input arriving on the keyboard's descriptor raises a flag through a
// signal, so that the test for a waiting key needs no system call while
// nothing has come.
#pragma once

// Arms the signal for `fd`. False where the descriptor cannot signal (a
// regular file, /dev/null): the caller then looks at the input every time.
bool WatchKeyArrivals(int fd);
// Whether input may have arrived since the flag was last cleared.
bool KeysMayHaveArrived();
// Clears the flag, right before the input is looked at, so that whatever
// arrives from then on raises it again.
void ForgetKeyArrivals();
// Input was read and more may be waiting: the next test looks again.
void NoteKeyArrival();
// The signal that tells of arrivals; it never ends the program.
int KeyArrivalSignal();
// The descriptor stops signalling; standard input shares its flags with
// the processes that started the program.
void StopWatchingKeyArrivals();
