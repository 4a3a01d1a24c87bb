/*
 * Repeats an interrupted disk call until it gives a result other than EINTR, adding up the bytes
 * across attempts; the three wrappers supply only the call.
 */
#include "platform/calls_taking_breaks.h"

#include <cstdint>

namespace {

// `move` moves up to the bytes left from `moved` on, as the disk's call does.
template <typename Move>
int MoveTakingBreaks(size_t count, size_t* done, Move move) {
  *done = 0;
  for (;;) {
    size_t moved = 0;
    // If 30 of 100 bytes moved before the signal, the next call gets offset 30 and 70 left.
    const int error = move(*done, count - *done, &moved);
    *done += moved;
    // Any other result ends the loop, even one with fewer bytes than asked: callers must look at
    // `done`.
    if (error != EINTR) return error;
    ActOnBreak();
  }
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
