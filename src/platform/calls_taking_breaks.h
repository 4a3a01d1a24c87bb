// The disk's calls that may wait (on a pipe, a device), as the job and the
// language file make them. A file service moves what one call of the system
// gives and reports; here a read, write or copy is made again for the rest
// until every byte has moved, the file ends (a call moves nothing) or a call
// fails. Before each call for the rest, and after a call that a signal cut
// short (EINTR), a Ctrl-Break pressed ends the program: a pipe that gave
// part of a block does not keep it waiting for more.
#pragma once

#include <cerrno>
#include <cstddef>

#include "platform/console.h"
#include "platform/disk.h"

int ReadTakingBreaks(Disk& disk, FileHandle file, void* buffer, size_t count, size_t* done);
int WriteTakingBreaks(Disk& disk, FileHandle file, const void* buffer, size_t count, size_t* done);
int CopyRangeTakingBreaks(Disk& disk, FileHandle source, FileHandle destination, size_t count,
                          size_t* done);

// An open, or any call that moves nothing: `call` returns the disk's result.
template <typename Call>
int TakingBreaks(Call call) {
  for (;;) {
    const int error = call();
    if (error != EINTR) return error;
    ActOnBreak();
  }
}
