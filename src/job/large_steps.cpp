#include "job/large_steps.h"

#include <algorithm>
#include <memory>
#include <new>

#include "job/job.h"
#include "platform/console.h"
#include "platform/program_end.h"

LargeStep ChooseLargeStep(const StepGround& ground) {
  // Coded bytes must pass through this process.
  if (ground.coding || !ground.systemCopies) return LargeStep::kBuffered;
  // Nothing to find room for, or room that costs nothing to find; or whole
  // pages that the system moves (or shares) as they are.
  if (ground.overwritesInPlace || ground.heldInMemory || ground.startsOnPages) {
    return LargeStep::kSystemRun;
  }
  // A file growing on a medium from a start inside a page: the system's copy
  // splits every page in two, a buffer does not.
  return LargeStep::kBuffered;
}

namespace {

constexpr std::align_val_t kBufferAlignment{4096};

struct GiveBack {
  void operator()(uint8_t* bytes) const { ::operator delete(bytes, kBufferAlignment); }
};
using StepBuffer = std::unique_ptr<uint8_t, GiveBack>;

// Taken only when a buffered step comes, and given back when the piece is
// done, so that a copy inside the system never holds it.
StepBuffer TakeStepBuffer() {
  return StepBuffer(static_cast<uint8_t*>(::operator new(kBufferedStep, kBufferAlignment)));
}

size_t WholeBlocks(size_t bytes) { return (bytes + BlockSize - 1) / BlockSize * BlockSize; }

}  // namespace

void MoveInLargeSteps(FileHandle source, FileHandle destination, int64_t start, int64_t count,
                      int64_t done, int32_t code, bool systemCopies) {
  Disk& disk = TheDisk();
  const int64_t from = start + done;
  int64_t at = 0, size = 0;
  // A pipe has neither a position nor a size: the rest counts as growing it.
  const bool placed = disk.Position(destination, &at) == 0 && disk.Size(destination, &size) == 0;
  const bool grows = !placed || at + (count - done) > size;
  const bool heldInMemory = disk.HeldInMemory(destination);
  const int64_t page = disk.PageSize();
  LargeStep step = ChooseLargeStep({.coding = code > 0,
                                    .systemCopies = systemCopies,
                                    .overwritesInPlace = !grows,
                                    .heldInMemory = heldInMemory,
                                    .startsOnPages = from % page == 0 && at % page == 0});
  const bool reserveRoom = placed && grows && !heldInMemory;
  int64_t reservedTo = at;
  StepBuffer buffer;

  for (int64_t left = count - done; left > 0;) {
    ShowProgress(count - left, count);
    ActOnBreak();
    const int64_t stepSize = static_cast<int64_t>(
        step == LargeStep::kSystemRun ? kSystemRunSize : kBufferedStep);
    if (reserveRoom && at + std::min(left, stepSize) > reservedTo) {
      // Up to the piece's end at most.
      const int64_t room = std::min(kRoomAhead, at + left - reservedTo);
      disk.ReserveRoom(destination, reservedTo, room);
      reservedTo += room;
    }
    if (step == LargeStep::kSystemRun) {
      const auto wanted = static_cast<size_t>(std::min<int64_t>(left, kSystemRunSize));
      size_t moved = 0;
      if (int error = disk.CopyRange(source, destination, wanted, &moved)) {
        if (!CopyRefused(error)) {
          FailAtRunTime(error, FailedOperation::kWrite, TheJob.DESTINO);
        }
        step = LargeStep::kBuffered;
      } else if (moved < wanted) {
        // The source seems to end here; a read tells for sure.
        step = LargeStep::kBuffered;
      }
      at += static_cast<int64_t>(moved);
      left -= static_cast<int64_t>(moved);
      continue;
    }
    if (!buffer) buffer = TakeStepBuffer();
    const auto wanted = static_cast<size_t>(std::min<int64_t>(left, kBufferedStep));
    MoveThroughBuffer(source, destination, buffer.get(), WholeBlocks(wanted), wanted, code);
    at += static_cast<int64_t>(wanted);
    left -= static_cast<int64_t>(wanted);
  }
}
