#include "job/copy_piece.h"

#include "job/block_moves.h"
#include "job/copy_plan.h"
#include "job/large_steps.h"
#include "job/source_holes.h"
#include "messages/screen_reports.h"
#include "platform/break_flag.h"
#include "platform/console.h"
#include "platform/program_end.h"
#include "platform/progress_request.h"

namespace {

alignas(64) uint8_t buffer[BlockSize];

void SeekSource(Disk& disk, FileHandle source, int64_t position) {
  if (int error = disk.Seek(source, position)) {
    FailAtRunTime(error, FailedOperation::kRead, TheCopyNames.source);
  }
}

// Before a block: the progress shown (and told, where it was asked for),
// and a key waiting aborts the job. A Ctrl-C about to end the run, or a key, finds
// the blocks of a hole passed so far on the files.
void LookAtTheKeyboard(SourceHoles* holes, int64_t done, int64_t count) {
  if (BreakRequested()) (void)PassDeferredHoles(holes);
  ShowProgress(done, count);
  if (KeyWaiting()) {
    (void)PassDeferredHoles(holes);
    AbortByUser();
  }
}

// One block of `wanted` bytes by the plan's means; where the system
// refuses, or stops short, the rest goes through the buffer, and so does
// every block after it. `nextBlockAt` is where the next block starts in the
// source, or -1 after the last.
void MoveBlock(FileHandle source, FileHandle destination, size_t wanted, int32_t xorByte,
               int64_t nextBlockAt, CopyPlan* plan) {
  Disk& disk = TheDisk();
  bool inSystem = plan->means == CopyMeans::kInSystem;
  const size_t moved = inSystem ? CopyInSystem(disk, source, destination, wanted, &inSystem) : 0;
  if (!inSystem) plan->means = CopyMeans::kThroughBuffer;
  if (moved == wanted) return;
  MoveThroughBuffer(source, destination, buffer, BlockSize, wanted - moved, xorByte);
  // The full-block read went past this block: the next starts at its end.
  if (moved > 0 && nextBlockAt >= 0) SeekSource(disk, source, nextBlockAt);
}

}  // namespace

void CopyPiece(FileHandle source, FileHandle destination, int64_t start, int64_t count,
               int32_t xorByte) {
  ForgetProgressRequests();
  SeekSource(TheDisk(), source, start);

  const auto blockSize = static_cast<int64_t>(BlockSize);
  int64_t blocks = count / blockSize;
  const auto lastBlockSize = static_cast<size_t>(count % blockSize);
  if (lastBlockSize > 0) ++blocks;
  if (blocks == 0) return;
  // One plan for the blocks and the large steps; where the system copies,
  // it does so until it refuses.
  CopyPlan plan = PlanCopy(destination, start, count, xorByte);
  SourceHoles holes = FindHoles(source, destination, start, xorByte);

  for (int64_t block = 1; block <= blocks; ++block) {
    const int64_t done = (block - 1) * blockSize;
    LookAtTheKeyboard(&holes, done, count);
    // Once no key can come, the rest needs no look at the keyboard between
    // its blocks; a last block alone gains nothing from larger steps.
    if (block < blocks && !KeyCanStillArrive()) {
      if (PassDeferredHoles(&holes)) {
        MoveInLargeSteps(source, destination, start, count, done, xorByte, plan, &holes);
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
    MoveBlock(source, destination, wanted, xorByte, block < blocks ? start + block * blockSize : -1,
              &plan);
  }
}

void CopyPiece(const Piece& piece) {
  TheCopyNames = {piece.sourceName, piece.destinationName};
  CopyPiece(piece.source, piece.destination, piece.start, piece.count,
            piece.xorByte ? *piece.xorByte : -1);
}
