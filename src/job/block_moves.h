// How the piece's bytes move, whatever road the copy takes: the block, the
// coding pass, through a buffer of the process, and inside the system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/disk.h"

inline constexpr size_t BlockSize = 32768;

// The names the copy's failures are reported under: the piece's own, set
// as its copy begins.
struct CopyNames {
  std::string source;
  std::string destination;
};
extern CopyNames TheCopyNames;

// Every byte of the block XOR the value.
void CodeBlock(uint8_t* block, uint8_t value);

// The coding pass: the first `asked` bytes of the buffer XOR `xorByte`,
// unless it is -1 (no coding) or 0. Blocks are coded whole, so a last block
// begun is coded to its end: the buffer must hold whole blocks, and `asked`
// must lie within it.
void CodeBlocks(std::span<uint8_t> buffer, size_t asked, int32_t xorByte);

// Reads up to `asked` bytes from the source's position into the buffer,
// codes them as CodeBlocks does, and writes the first `wanted` of them onto
// the destination. Every byte written must have arrived, and must be
// written. The buffer holds whole blocks; `wanted` <= `asked` <= its size.
void MoveThroughBuffer(FileHandle source, FileHandle destination, std::span<uint8_t> buffer,
                       size_t asked, size_t wanted, int32_t xorByte);

// The in-system copy: up to `wanted` bytes from the source's position onto
// the destination's, without passing through this process; the bytes moved. `inSystem` turns false
// when the system refuses to copy between the two, or the source seems to
// end; the rest then goes through a buffer.
size_t CopyInSystem(Disk& disk, FileHandle source, FileHandle destination, size_t wanted,
                    bool* inSystem);
