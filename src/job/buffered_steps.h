// The large steps that pass through a buffer: while the destination takes
// one, a helper thread reads and codes the next, so that reading, coding
// and writing overlap. Byte for byte and failure for failure the same as the
// steps taken in turn, which is how they go when no helper can start.
#pragma once

#include <cstdint>

#include "job/large_steps.h"
#include "platform/disk.h"

// The last `left` bytes of the piece of `count`, from the source's position
// onto the destination's, in steps of kBufferedStep; `code` as for CopyPiece.
void MoveInBufferedSteps(FileHandle source, FileHandle destination, int64_t count, int64_t left,
                         int32_t code, RoomAhead* room);
