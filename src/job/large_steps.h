// Once no key can come any more, the rest of the piece needs no look at the
// keyboard between its blocks: it moves in large steps, byte for byte as the
// blocks would have moved it, with Ctrl-Break still looked at before each.
#pragma once

#include <cstddef>
#include <cstdint>

#include "job/block_moves.h"
#include "job/copy_plan.h"
#include "job/source_holes.h"
#include "platform/disk.h"

// Read, coded in place and written as one: 512 KiB. Larger steps gained
// nothing measurable and brought the program close to 2.5 MiB of memory.
inline constexpr size_t kBufferedStep = 16 * BlockSize;
// Copied inside the system as one: 8 MiB.
inline constexpr size_t kSystemRunSize = 256 * BlockSize;
// Room set aside at a time ahead of the writes that grow a destination on a
// medium (preallocation): what stays unused when the job ends early is little.
inline constexpr int64_t kRoomAhead = static_cast<int64_t>(kSystemRunSize);

// Where the destination's writes stand, and the room set aside ahead of them.
struct RoomAhead {
  bool wanted = false;  // the destination grows on a medium
  int64_t at = 0;       // the destination's position
  int64_t reservedTo = 0;
};

// Before a step of at most `step` bytes, `left` bytes to go before the
// piece or its data end: room for it, set aside a stretch at a time when it
// is wanted.
void MakeRoomFor(RoomAhead* room, FileHandle destination, int64_t step, int64_t left);

// The rest of the piece of `count` bytes from `start` of the source, `done`
// of them moved already: from where the source's position stands onto the
// destination's, by the piece's plan (through the buffer once the system
// has refused a copy between these files); `xorByte` as for CopyPiece,
// `holes` as CopyPiece found them.
void MoveInLargeSteps(FileHandle source, FileHandle destination, int64_t start, int64_t count,
                      int64_t done, int32_t xorByte, const CopyPlan& plan, SourceHoles* holes);
