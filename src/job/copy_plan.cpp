#include "job/copy_plan.h"

CopyMeans ChooseMeans(const MeansGround& ground) {
  // Coded bytes must pass through this process.
  if (ground.coding) return CopyMeans::kThroughBuffer;
  // Whole pages that the file system shares between files: nothing moves.
  if (ground.startsOnPages && ground.sharesBlocks) return CopyMeans::kInSystem;
  // A device is handed the source's pages as they are.
  if (ground.toDevice) return CopyMeans::kInSystem;
  return CopyMeans::kThroughBuffer;
}

CopyPlan PlanCopy(FileHandle destination, int64_t from, int64_t count, int32_t xorByte) {
  Disk& disk = TheDisk();
  int64_t at = 0, size = 0;
  // A pipe has neither a position nor a size: the piece counts as growing it.
  const bool placed = disk.Position(destination, &at) == 0 && disk.Size(destination, &size) == 0;
  const bool grows = !placed || at + count > size;
  const int64_t page = disk.PageSize();
  const bool toDevice = disk.IsDevice(destination);
  const CopyMeans means = ChooseMeans({.coding = xorByte > 0,
                                       .toDevice = toDevice,
                                       .startsOnPages = from % page == 0 && at % page == 0,
                                       .sharesBlocks = disk.SharesBlocks(destination)});
  return CopyPlan{.means = means,
                  .reservesRoom = placed && grows && !toDevice && !disk.HeldInMemory(destination)};
}
