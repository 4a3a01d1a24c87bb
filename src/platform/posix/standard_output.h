// Whether the job's data go into the file that standard output is (a
// destination named /dev/stdout, or the file standard output was sent to):
// the final screen must then not be mixed into them.
#pragma once

// Called for every file opened for writing.
void NoteFileOpenedForWriting(int fd);
bool StandardOutputHoldsData();
