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

// How the rest of the piece moves, and where on the destination it starts.
struct StepPlan {
  LargeStep step;
  bool reserveRoom;  // room is set aside ahead of the writes
  int64_t at;        // the destination's position
};

StepPlan PlanSteps(FileHandle destination, int64_t from, int64_t rest, int32_t code,
                   bool systemCopies) {
  Disk& disk = TheDisk();
  int64_t at = 0, size = 0;
  // A pipe has neither a position nor a size: the rest counts as growing it.
  const bool placed = disk.Position(destination, &at) == 0 && disk.Size(destination, &size) == 0;
  const bool grows = !placed || at + rest > size;
  const bool heldInMemory = disk.HeldInMemory(destination);
  const int64_t page = disk.PageSize();
  const LargeStep step = ChooseLargeStep({.coding = code > 0,
                                          .systemCopies = systemCopies,
                                          .overwritesInPlace = !grows,
                                          .heldInMemory = heldInMemory,
                                          .startsOnPages = from % page == 0 && at % page == 0});
  return StepPlan{step, placed && grows && !heldInMemory, at};
}

// Room set aside from `reservedTo` on, a stretch ahead and up to `end` at
// most; where what is set aside ends now.
int64_t ReserveAhead(Disk& disk, FileHandle destination, int64_t reservedTo, int64_t end) {
  const int64_t room = std::min(kRoomAhead, end - reservedTo);
  disk.ReserveRoom(destination, reservedTo, room);
  return reservedTo + room;
}

}  // namespace

void MoveInLargeSteps(FileHandle source, FileHandle destination, int64_t start, int64_t count,
                      int64_t done, int32_t code, bool systemCopies) {
  Disk& disk = TheDisk();
  const StepPlan plan = PlanSteps(destination, start + done, count - done, code, systemCopies);
  bool inSystem = plan.step == LargeStep::kSystemRun;
  int64_t at = plan.at;
  int64_t reservedTo = at;
  StepBuffer buffer;

  for (int64_t left = count - done; left > 0;) {
    ShowProgress(count - left, count);
    ActOnBreak();
    const auto stepSize = static_cast<int64_t>(inSystem ? kSystemRunSize : kBufferedStep);
    if (plan.reserveRoom && at + std::min(left, stepSize) > reservedTo) {
      reservedTo = ReserveAhead(disk, destination, reservedTo, at + left);
    }
    const auto wanted = static_cast<size_t>(std::min(left, stepSize));
    size_t moved;
    if (inSystem) {
      moved = CopyInSystem(disk, source, destination, wanted, &inSystem);
    } else {
      if (!buffer) buffer = TakeStepBuffer();
      MoveThroughBuffer(source, destination, buffer.get(), WholeBlocks(wanted), wanted, code);
      moved = wanted;
    }
    at += static_cast<int64_t>(moved);
    left -= static_cast<int64_t>(moved);
  }
}
