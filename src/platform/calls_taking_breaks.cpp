#include "platform/calls_taking_breaks.h"

#include <cstdint>

namespace {

// `move` makes one call of the disk for up to the bytes left from `from` on.
// A call that moves everything asked returns at once: the common road costs
// no look at the break.
template <typename Move>
int MoveTakingBreaks(size_t count, size_t* done, Move move) {
  *done = 0;
  while (*done < count) {
    size_t moved = 0;
    const int error = move(*done, count - *done, &moved);
    *done += moved;
    if (error == EINTR) {
      ActOnBreak();
      continue;
    }
    if (error != 0) return error;
    if (moved == 0) break;  // the end of the file
    if (*done < count) ActOnBreak();
  }
  return 0;
}

}  // namespace

int ReadTakingBreaks(Disk& disk, FileHandle file, void* buffer, size_t count, size_t* done) {
  return MoveTakingBreaks(count, done, [&](size_t from, size_t left, size_t* moved) {
    return disk.Read(file, static_cast<uint8_t*>(buffer) + from, left, moved);
  });
}

int WriteTakingBreaks(Disk& disk, FileHandle file, const void* buffer, size_t count, size_t* done) {
  return MoveTakingBreaks(count, done, [&](size_t from, size_t left, size_t* moved) {
    return disk.Write(file, static_cast<const uint8_t*>(buffer) + from, left, moved);
  });
}

int CopyRangeTakingBreaks(Disk& disk, FileHandle source, FileHandle destination, size_t count,
                          size_t* done) {
  return MoveTakingBreaks(count, done, [&](size_t, size_t left, size_t* moved) {
    return disk.CopyRange(source, destination, left, moved);
  });
}
