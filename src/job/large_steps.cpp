#include "job/large_steps.h"

#include <algorithm>
#include <memory>
#include <new>

#include "platform/console.h"

LargeStep ChooseLargeStep(const StepGround& ground) {
  // Coded bytes must pass through this process.
  if (ground.coding || !ground.systemCopies) return LargeStep::kBuffered;
  // Whole pages that the file system shares between files: nothing moves;
  // or a file system in memory, where the system's copy is cheapest from
  // any start.
  if ((ground.startsOnPages && ground.sharesBlocks) || ground.heldInMemory) {
    return LargeStep::kSystemRun;
  }
  // Over old bytes on a medium the system's copy costs more than reading
  // and writing through one buffer.
  if (ground.overwritesInPlace) return LargeStep::kBuffered;
  // Whole pages that the system moves as they are.
  if (ground.startsOnPages) return LargeStep::kSystemRun;
  // A file growing on a medium from a start inside a page: the system's copy
  // splits every page in two, a buffer does not.
  return LargeStep::kBuffered;
}

void MakeRoomFor(RoomAhead* room, FileHandle destination, int64_t step, int64_t left) {
  if (!room->wanted || room->at + std::min(left, step) <= room->reservedTo) return;
  // Never over a hole passed: that room would stay taken.
  room->reservedTo = std::max(room->reservedTo, room->at);
  const int64_t reserved = std::min(kRoomAhead, room->at + left - room->reservedTo);
  TheDisk().ReserveRoom(destination, room->reservedTo, reserved);
  room->reservedTo += reserved;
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

StepPlan PlanLargeSteps(FileHandle destination, int64_t from, int64_t rest, int32_t xorByte,
                        bool systemCopies) {
  Disk& disk = TheDisk();
  int64_t at = 0, size = 0;
  // A pipe has neither a position nor a size: the rest counts as growing it.
  const bool placed = disk.Position(destination, &at) == 0 && disk.Size(destination, &size) == 0;
  const bool grows = !placed || at + rest > size;
  const bool heldInMemory = disk.HeldInMemory(destination);
  const int64_t page = disk.PageSize();
  const LargeStep step = ChooseLargeStep({.coding = xorByte > 0,
                                          .systemCopies = systemCopies,
                                          .overwritesInPlace = !grows,
                                          .heldInMemory = heldInMemory,
                                          .startsOnPages = from % page == 0 && at % page == 0,
                                          .sharesBlocks = disk.SharesBlocks(destination)});
  return StepPlan{.step = step, .reservesRoom = placed && grows && !heldInMemory, .landsAt = at};
}

void MoveInLargeSteps(FileHandle source, FileHandle destination, int64_t start, int64_t count,
                      int64_t done, int32_t xorByte, bool systemCopies, SourceHoles* holes) {
  Disk& disk = TheDisk();
  const StepPlan plan =
      PlanLargeSteps(destination, start + done, count - done, xorByte, systemCopies);
  bool inSystem = plan.step == LargeStep::kSystemRun;
  RoomAhead room{.wanted = plan.reservesRoom, .at = plan.landsAt, .reservedTo = plan.landsAt};
  StepBuffer buffer;
  const int64_t end = start + count;
  int64_t at = start + done;  // the source's position
  while (at < end) {
    ShowProgress(at - start, count);
    ActOnBreak();
    const Stretch stretch = NextStretch(holes, at, end - at);
    if (stretch.hole && PassHole(holes, at, stretch.length)) {
      at += stretch.length;
      room.at += stretch.length;
      continue;
    }
    int64_t moved = 0;
    if (inSystem) {
      const auto run = static_cast<int64_t>(kSystemRunSize);
      MakeRoomFor(&room, destination, run, stretch.length);
      moved = static_cast<int64_t>(CopyInSystem(disk, source, destination,
                                                static_cast<size_t>(std::min(stretch.length, run)),
                                                &inSystem));
    } else {
      if (!buffer) buffer = TakeStepBuffer();
      const auto step = static_cast<int64_t>(kBufferedStep);
      MakeRoomFor(&room, destination, step, stretch.length);
      const auto wanted = static_cast<size_t>(std::min(stretch.length, step));
      // The piece's last read asks for whole blocks, as every block's does;
      // one before a hole asks for its bytes alone, which leaves the
      // source's position right after them.
      const size_t asked = at + static_cast<int64_t>(wanted) == end ? WholeBlocks(wanted) : wanted;
      MoveThroughBuffer(source, destination, {buffer.get(), kBufferedStep}, asked, wanted, xorByte);
      moved = static_cast<int64_t>(wanted);
    }
    at += moved;
    room.at += moved;
  }
}
