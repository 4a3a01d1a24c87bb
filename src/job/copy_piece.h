// Moves the piece from the source to the destination in blocks, coding
// each byte, with a key press between two blocks aborting the job.
#pragma once

#include <cstdint>

#include "job/piece.h"
#include "platform/disk.h"

// `count` bytes from `start` of the source onto the destination's position.
// `xorByte` codes every byte, or is -1 for none. A failure is reported
// under the job's ORIGEN and DESTINO, the files behind the two handles.
void CopyPiece(FileHandle source, FileHandle destination, int64_t start, int64_t count,
               int32_t xorByte);

// The piece onto the destination's position.
void CopyPiece(const Piece& piece);
