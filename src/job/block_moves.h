// How the piece's bytes move, whatever the step: the block, the coding
// pass, through a buffer of the process, and inside the system. A failure
// is reported under the piece's names for its files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "job/piece.h"

inline constexpr size_t BlockSize = 32768;

// The source's or the destination's position set, or the run ends with the
// run-time error of a failed read or write.
void SeekSource(const Piece& piece, int64_t position);
void SeekDestination(const Piece& piece, int64_t position);

// Every byte of the block XOR the value.
void CodeBlock(uint8_t* block, uint8_t value);

// The coding pass: the first `asked` bytes of the buffer XOR `xorByte`,
// unless there is none. Blocks are coded whole, so a last block begun is
// coded to its end: the buffer must hold whole blocks, and `asked` must lie
// within it.
void CodeBlocks(std::span<uint8_t> buffer, size_t asked, std::optional<uint8_t> xorByte);

// Reads up to `asked` bytes from the source's position into the buffer,
// codes them as the piece says, and writes the first `wanted` of them onto
// the destination. Every byte written must have arrived, and must be
// written. The buffer holds whole blocks; `wanted` <= `asked` <= its size.
void MoveThroughBuffer(const Piece& piece, std::span<uint8_t> buffer, size_t asked, size_t wanted);

// The in-system copy: up to `wanted` bytes from the source's position onto
// the destination's, without passing through this process; the bytes
// moved. `inSystem` turns false when the system refuses to copy between the
// two, or the source seems to end; the rest then goes through a buffer.
size_t CopyInSystem(const Piece& piece, size_t wanted, bool* inSystem);
