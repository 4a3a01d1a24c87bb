#include "job/large_steps.h"

#include <algorithm>
#include <memory>
#include <new>

#include "platform/console.h"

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

void MoveInLargeSteps(FileHandle source, FileHandle destination, int64_t start, int64_t count,
                      int64_t done, int32_t xorByte, const CopyPlan& plan, SourceHoles* holes) {
  Disk& disk = TheDisk();
  bool inSystem = plan.means == CopyMeans::kInSystem;
  int64_t landsAt = 0;
  const bool placed = disk.Position(destination, &landsAt) == 0;
  RoomAhead room{.wanted = plan.reservesRoom && placed, .at = landsAt, .reservedTo = landsAt};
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
