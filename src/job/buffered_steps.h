// The large steps that pass through a buffer. Where the destination has a
// position (a file or a device: no write waits on a reader) and a second
// processor is there, the job's thread and a helper take the steps in
// turns: each reads, codes and writes steps of its own, the reads in the
// piece's order and the writes too, so that one's reading and coding
// overlap the other's writing while no step's bytes pass between
// processors. Byte for byte and failure for failure the same as the steps
// taken one after another, which is how they go otherwise.
#pragma once

#include <cstdint>

#include "job/large_steps.h"
#include "platform/disk.h"

// The last `left` bytes of the piece of `count`, from the source's position
// onto the destination's, in steps of kBufferedStep; `code` as for CopyPiece.
// `inTurns`: the destination has a position, so two threads may take turns.
void MoveInBufferedSteps(FileHandle source, FileHandle destination, int64_t count, int64_t left,
                         int32_t code, bool inTurns, RoomAhead* room);
