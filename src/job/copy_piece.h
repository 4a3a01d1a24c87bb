// Moves the piece from the source to the destination in blocks, coding
// each byte, with a key press between two blocks aborting the job.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/disk.h"

inline constexpr size_t BlockSize = 32768;

// Every byte of the block XOR the value.
void CodeBlock(uint8_t* block, uint8_t value);

// The first `asked` bytes of the buffer coded, unless `code` is -1 or 0.
// Blocks are coded whole, so a last block begun is coded to its end: the
// buffer must hold whole blocks, and `asked` must lie within it.
void CodeBlocks(std::span<uint8_t> buffer, size_t asked, int32_t code);

// Reads up to `asked` bytes from the source's position into the buffer,
// codes them as CodeBlocks does, and writes the first `wanted` of them onto
// the destination. Every byte written must have arrived, and must be
// written. The buffer holds whole blocks; `wanted` <= `asked` <= its size.
void MoveThroughBuffer(FileHandle source, FileHandle destination, std::span<uint8_t> buffer,
                       size_t asked, size_t wanted, int32_t code);

// Up to `wanted` bytes copied inside the system, from the source's position
// onto the destination's: the bytes moved. `inSystem` turns false when the
// system refuses to copy between the two, or the source seems to end; the
// rest then goes through a buffer.
size_t CopyInSystem(Disk& disk, FileHandle source, FileHandle destination, size_t wanted,
                    bool* inSystem);

// `count` bytes from `start` of the source onto the destination's position.
// `code` is the XOR byte, or -1 for none. A failure is reported under the
// job's ORIGEN and DESTINO, the files behind the two handles.
void CopyPiece(FileHandle source, FileHandle destination, int64_t start, int64_t count,
               int32_t code);
