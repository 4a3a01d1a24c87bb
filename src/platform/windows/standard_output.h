// Whether the job's data go into the file that standard output is (the file
// standard output was sent to, named as the destination): the final screen
// must then not be mixed into them.
#pragma once

#include <windows.h>

// Called for every file opened for writing.
void NoteFileOpenedForWriting(HANDLE file);
bool StandardOutputHoldsData();
