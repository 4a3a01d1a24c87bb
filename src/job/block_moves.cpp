#include "job/block_moves.h"

#include <cassert>

#include "platform/calls_taking_breaks.h"
#include "platform/program_end.h"

namespace {

// A constant length lets the compiler code many bytes at a time, four
// vectors a step; where the processor has AVX2 a wider version is picked
// once, when the program starts (by hand: not every system's executables
// can pick it at load time).
[[gnu::always_inline]] inline void CodeEveryByte(uint8_t* block, uint8_t value) {
#pragma GCC unroll 4
  for (size_t i = 0; i < BlockSize; ++i) block[i] ^= value;
}

[[gnu::target("avx2")]] void CodeBlockAvx2(uint8_t* block, uint8_t value) {
  CodeEveryByte(block, value);
}

void CodeBlockPortable(uint8_t* block, uint8_t value) { CodeEveryByte(block, value); }

using CodeFunction = void (*)(uint8_t*, uint8_t);

CodeFunction PickCodeFunction() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? CodeBlockAvx2 : CodeBlockPortable;
}

const CodeFunction codeFunction = PickCodeFunction();

}  // namespace

void CodeBlock(uint8_t* block, uint8_t value) { codeFunction(block, value); }

void CodeBlocks(std::span<uint8_t> buffer, size_t asked, std::optional<uint8_t> xorByte) {
  assert(buffer.size() % BlockSize == 0 && asked <= buffer.size());
  if (!xorByte) return;
  for (size_t at = 0; at < asked; at += BlockSize) CodeBlock(buffer.data() + at, *xorByte);
}

void SeekSource(const Piece& piece, int64_t position) {
  if (int error = TheDisk().Seek(piece.source, position)) {
    FailAtRunTime(error, FailedOperation::kRead, piece.sourceName);
  }
}

void SeekDestination(const Piece& piece, int64_t position) {
  if (int error = TheDisk().Seek(piece.destination, position)) {
    FailAtRunTime(error, FailedOperation::kWrite, piece.destinationName);
  }
}

void MoveThroughBuffer(const Piece& piece, std::span<uint8_t> buffer, size_t asked, size_t wanted) {
  assert(wanted <= asked);
  Disk& disk = TheDisk();
  size_t done;
  if (int error = ReadTakingBreaks(disk, piece.source, buffer.data(), asked, &done)) {
    FailAtRunTime(error, FailedOperation::kRead, piece.sourceName);
  }
  // The piece must arrive whole.
  if (done < wanted) FailAtRunTime(0, FailedOperation::kRead, piece.sourceName);
  CodeBlocks(buffer, asked, piece.xorByte);
  if (int error = WriteTakingBreaks(disk, piece.destination, buffer.data(), wanted, &done)) {
    FailAtRunTime(error, FailedOperation::kWrite, piece.destinationName);
  }
  if (done < wanted) FailAtRunTime(0, FailedOperation::kWrite, piece.destinationName);
}

size_t CopyInSystem(const Piece& piece, size_t wanted, bool* inSystem) {
  size_t moved = 0;
  Disk& disk = TheDisk();
  if (int error = CopyRangeTakingBreaks(disk, piece.source, piece.destination, wanted, &moved)) {
    if (!CopyRefused(error)) FailAtRunTime(error, FailedOperation::kWrite, piece.destinationName);
    *inSystem = false;
  } else if (moved < wanted) {
    // The source seems to end here; a read tells for sure.
    *inSystem = false;
  }
  return moved;
}
