// The disk's calls that may wait (on a pipe, a device), as the
// job and the language file make them: a call that a signal cut short
// (EINTR) acts on a Ctrl-Break pressed, which ends the program, and is
// otherwise made again for the rest. The file services themselves only
// report; results are theirs.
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
