#include "job/copy_piece.h"

#include <cassert>

#include "job/job.h"
#include "job/large_steps.h"
#include "messages/screen_reports.h"
#include "platform/break_flag.h"
#include "platform/calls_taking_breaks.h"
#include "platform/console.h"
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

void CodeBlocks(std::span<uint8_t> buffer, size_t asked, int32_t code) {
  assert(buffer.size() % BlockSize == 0 && asked <= buffer.size());
  // XOR with 0 changes nothing: no coding pass is needed.
  if (code <= 0) return;
  for (size_t at = 0; at < asked; at += BlockSize)
    CodeBlock(buffer.data() + at, static_cast<uint8_t>(code));
}

void MoveThroughBuffer(FileHandle source, FileHandle destination, std::span<uint8_t> buffer,
                       size_t asked, size_t wanted, int32_t code) {
  assert(wanted <= asked);
  Disk& disk = TheDisk();
  size_t done;
  if (int error = ReadTakingBreaks(disk, source, buffer.data(), asked, &done)) {
    FailAtRunTime(error, FailedOperation::kRead, TheJob.ORIGEN);
  }
  // The piece must arrive whole.
  if (done < wanted) FailAtRunTime(0, FailedOperation::kRead, TheJob.ORIGEN);
  CodeBlocks(buffer, asked, code);
  if (int error = WriteTakingBreaks(disk, destination, buffer.data(), wanted, &done)) {
    FailAtRunTime(error, FailedOperation::kWrite, TheJob.DESTINO);
  }
  if (done < wanted) FailAtRunTime(0, FailedOperation::kWrite, TheJob.DESTINO);
}

size_t CopyInSystem(Disk& disk, FileHandle source, FileHandle destination, size_t wanted,
                    bool* inSystem) {
  size_t moved = 0;
  if (int error = CopyRangeTakingBreaks(disk, source, destination, wanted, &moved)) {
    if (!CopyRefused(error)) FailAtRunTime(error, FailedOperation::kWrite, TheJob.DESTINO);
    *inSystem = false;
  } else if (moved < wanted) {
    // The source seems to end here; a read tells for sure.
    *inSystem = false;
  }
  return moved;
}

namespace {

alignas(64) uint8_t buffer[BlockSize];

void SeekSource(Disk& disk, FileHandle source, int64_t position) {
  if (int error = disk.Seek(source, position)) {
    FailAtRunTime(error, FailedOperation::kRead, TheJob.ORIGEN);
  }
}

// Before a block: the progress shown, and a key waiting aborts the job. A
// Ctrl-C about to end the run, or a key, finds the blocks of a hole passed
// so far on the files.
void LookAtTheKeyboard(SourceHoles* holes, int64_t done, int64_t count) {
  if (BreakRequested()) (void)PassDeferredHoles(holes);
  ShowProgress(done, count);
  if (KeyWaiting()) {
    (void)PassDeferredHoles(holes);
    AbortByUser();
  }
}

}  // namespace

void CopyPiece(FileHandle source, FileHandle destination, int64_t start, int64_t count,
               int32_t code) {
  Disk& disk = TheDisk();
  SeekSource(disk, source, start);

  const auto blockSize = static_cast<int64_t>(BlockSize);
  int64_t blocks = count / blockSize;
  const auto lastBlockSize = static_cast<size_t>(count % blockSize);
  if (lastBlockSize > 0) ++blocks;
  if (blocks == 0) return;
  // Uncoded blocks need not pass through this process: the system copies
  // them, until it refuses.
  bool inSystem = code <= 0;
  SourceHoles holes = FindHoles(source, destination, start, code);

  for (int64_t block = 1; block <= blocks; ++block) {
    const int64_t done = (block - 1) * blockSize;
    LookAtTheKeyboard(&holes, done, count);
    // Once no key can come, the rest needs no look at the keyboard between
    // its blocks; a last block alone gains nothing from larger steps.
    if (block < blocks && !KeyCanStillArrive()) {
      if (PassDeferredHoles(&holes)) {
        MoveInLargeSteps(source, destination, start, count, done, code, inSystem, &holes);
        return;
      }
      block = (holes.deferredFrom - start) / blockSize;  // the next is the first deferred
      continue;
    }
    const size_t wanted = (block < blocks || lastBlockSize == 0) ? BlockSize : lastBlockSize;
    // A block that lies in a hole as a whole is passed over, not written.
    const BlockInHole passed =
        PassBlock(&holes, start + done, static_cast<int64_t>(wanted), block == blocks);
    if (passed == BlockInHole::kGoBack) block = (holes.deferredFrom - start) / blockSize;
    if (passed != BlockInHole::kMove) continue;
    const size_t moved = inSystem ? CopyInSystem(disk, source, destination, wanted, &inSystem) : 0;
    if (moved < wanted) {
      MoveThroughBuffer(source, destination, buffer, BlockSize, wanted - moved, code);
      // The full-block read went past this block: the next starts at its end.
      if (moved > 0 && block < blocks) SeekSource(disk, source, start + block * blockSize);
    }
  }
}
