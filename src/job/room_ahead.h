// Room set aside ahead of the writes that grow a destination on a medium
// (preallocation), so that the file system need not find it block by block:
// a stretch at a time, only beyond the destination's old end, over bytes
// about to be written, never over a hole passed and never past the piece's
// end, so that what stays unused when the job ends early is little.
#pragma once

#include <cstdint>

#include "job/piece.h"
#include "platform/disk.h"

inline constexpr int64_t kRoomAhead = int64_t{8} << 20;

struct RoomAhead {
  bool wanted = false;
  FileHandle destination = -1;
  int64_t reservedTo = 0;  // in the destination
};

// For the writes from where the piece lands on; `wanted` where the plan
// sets room aside.
RoomAhead RoomAheadOf(FileHandle destination, const Landing& landing, bool wanted);

// Before a write of `step` bytes at the destination's position `at`, with
// `left` bytes from there to be written before a hole or the piece's end:
// room for it, when it is wanted and not set aside already.
void MakeRoomFor(RoomAhead* room, int64_t at, int64_t step, int64_t left);
