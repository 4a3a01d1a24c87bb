#include "job/large_steps.h"

#include <algorithm>

#include "job/buffered_steps.h"
#include "platform/console.h"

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

void MakeRoomFor(RoomAhead* room, FileHandle destination, int64_t step, int64_t left) {
  if (!room->wanted || room->at + std::min(left, step) <= room->reservedTo) return;
  const int64_t reserved = std::min(kRoomAhead, room->at + left - room->reservedTo);
  TheDisk().ReserveRoom(destination, room->reservedTo, reserved);
  room->reservedTo += reserved;
}

namespace {

// How the rest of the piece starts to move, and the room it needs.
struct StepPlan {
  LargeStep step;
  RoomAhead room;
  bool placed;  // the destination has a position: a file or a device, no pipe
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
  return StepPlan{step,
                  RoomAhead{.wanted = placed && grows && !heldInMemory, .at = at, .reservedTo = at},
                  placed};
}

}  // namespace

void MoveInLargeSteps(FileHandle source, FileHandle destination, int64_t start, int64_t count,
                      int64_t done, int32_t code, bool systemCopies) {
  Disk& disk = TheDisk();
  StepPlan plan = PlanSteps(destination, start + done, count - done, code, systemCopies);
  bool inSystem = plan.step == LargeStep::kSystemRun;
  int64_t left = count - done;
  // Runs inside the system until the piece is done or the system stops
  // copying; buffered steps for the rest.
  while (inSystem && left > 0) {
    ShowProgress(count - left, count);
    ActOnBreak();
    const auto run = static_cast<int64_t>(kSystemRunSize);
    MakeRoomFor(&plan.room, destination, run, left);
    const auto moved = static_cast<int64_t>(CopyInSystem(
        disk, source, destination, static_cast<size_t>(std::min(left, run)), &inSystem));
    plan.room.at += moved;
    left -= moved;
  }
  // A destination with a position takes writes without waiting on a reader:
  // a helper's write there never holds up a Ctrl-C for long.
  if (left > 0) {
    MoveInBufferedSteps(source, destination, count, left, code, plan.placed, &plan.room);
  }
}
