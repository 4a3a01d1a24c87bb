#include "job/copy_plan.h"

#include <algorithm>
#include <chrono>

namespace {

// Runs double no further: 32 GiB, far beyond what a few milliseconds move.
constexpr int64_t kLongestRun = int64_t{1} << 20;

int64_t SteadyMicroseconds() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

RunClock runClock = SteadyMicroseconds;

}  // namespace

CopyMeans ChooseMeans(const MeansGround& ground) {
  // Coded bytes must pass through this process.
  if (ground.coding) return CopyMeans::kThroughBuffer;
  // Whole pages that the file system shares between files: nothing moves.
  if (ground.startsOnPages && ground.sharesBlocks) return CopyMeans::kInSystem;
  // A device is handed the source's pages as they are.
  if (ground.toDevice) return CopyMeans::kInSystem;
  return CopyMeans::kThroughBuffer;
}

CopyPlan PlanCopy(const Piece& piece, const Landing& landing) {
  Disk& disk = TheDisk();
  // A pipe has neither a position nor a size: the piece counts as growing it.
  const bool grows = !landing.placed || landing.at + piece.count > landing.size;
  const int64_t page = disk.PageSize();
  const bool toDevice = disk.IsDevice(piece.destination);
  const MeansGround ground{.coding = piece.xorByte.has_value(),
                           .toDevice = toDevice,
                           .startsOnPages = piece.start % page == 0 && landing.at % page == 0,
                           .sharesBlocks = disk.SharesBlocks(piece.destination)};
  const CopyMeans means = ChooseMeans(ground);
  return CopyPlan{.means = means,
                  .clones = means == CopyMeans::kInSystem && !toDevice,
                  .reservesRoom = landing.placed && grows && !toDevice &&
                                  !disk.HeldInMemory(piece.destination)};
}

int64_t StepBlocks(const CopyPlan& plan, bool keyCanCome) {
  if (plan.means == CopyMeans::kThroughBuffer) return keyCanCome ? 1 : kBufferedStepBlocks;
  if (keyCanCome) return plan.runBlocks;
  return plan.clones ? kWholeStretch : kDeviceRunBlocks;
}

void PaceRuns(CopyPlan* plan, int64_t blocks, int64_t microseconds) {
  if (microseconds > kKeySeenWithin) {
    plan->runBlocks = std::max<int64_t>(1, std::min(plan->runBlocks, blocks) / 2);
  } else if (microseconds < kKeySeenWithin / 4 && blocks >= plan->runBlocks) {
    plan->runBlocks = std::min(plan->runBlocks * 2, kLongestRun);
  }
}

void UseRunClock(RunClock clock) { runClock = clock ? clock : SteadyMicroseconds; }

int64_t RunClockNow() { return runClock(); }
