#include "job/buffered_steps.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <new>

#include "job/job.h"
#include "platform/console.h"
#include "platform/helper_thread.h"
#include "platform/program_end.h"

namespace {

constexpr std::align_val_t kBufferAlignment{4096};

struct GiveBack {
  void operator()(uint8_t* bytes) const { ::operator delete(bytes, kBufferAlignment); }
};
using StepBuffers = std::unique_ptr<uint8_t, GiveBack>;

// Taken only when buffered steps come, and given back when the piece is
// done, so that a copy inside the system never holds them.
StepBuffers TakeStepBuffers() {
  constexpr size_t size = kBufferedStep * kBufferedStepsAtATime;
  return StepBuffers(static_cast<uint8_t*>(::operator new(size, kBufferAlignment)));
}

size_t WholeBlocks(size_t bytes) { return (bytes + BlockSize - 1) / BlockSize * BlockSize; }

// Where an operation stands among the steps taken one after another (read
// 0, write 0, read 1, write 1, ...): the failure reported is the first in
// that order, as it would have been.
int64_t ReadOrder(int64_t step) { return 2 * step; }
int64_t WriteOrder(int64_t step) { return 2 * step + 1; }
constexpr int64_t kNoFailure = std::numeric_limits<int64_t>::max();

// Looks at the other thread's progress this many times before sleeping on
// it: it is most likely on its way on another processor.
constexpr int kLooksBeforeSleeping = 4000;

// The steps between the two threads that take them.
struct StepsInTurns {
  FileHandle source = -1;
  FileHandle destination = -1;
  int32_t code = -1;
  int64_t count = 0;  // the whole piece's bytes
  int64_t left = 0;   // its bytes from the first step on
  int64_t stepSize = 0;
  int64_t stepCount = 0;
  int64_t stride = 1;  // the steps one thread takes: every one, or every other
  RoomAhead* room = nullptr;

  std::atomic<int64_t> readsDone{0};  // steps read: the next read's turn
  std::atomic<int64_t> writesDone{0};
  std::atomic<int64_t> firstFailure{kNoFailure};
  std::atomic<bool> stop{false};
  std::mutex lock;  // for the sleeps, and the failure's details
  std::condition_variable changed;
  FailedOperation failedOperation = FailedOperation::kRead;
  int failedError = 0;
  HelperThread helper;
  uint8_t* helpersBytes = nullptr;
};

// The steps being taken in turns now, for the program's ending to stop.
StepsInTurns* takingTurns = nullptr;

void TellTheOther(StepsInTurns& steps) {
  // Taken and left, so that a thread about to sleep sees the change first.
  { std::lock_guard<std::mutex> held(steps.lock); }
  steps.changed.notify_all();
}

// Whether the operation at `order` may still be done: nothing before it
// failed, and the program is not ending.
bool MayGoOn(const StepsInTurns& steps, int64_t order) {
  return !steps.stop.load() && steps.firstFailure.load() > order;
}

// Until `done` has come to `index`, this thread's turn; false when the
// operation at `order` must not be done at all.
bool AwaitTurn(StepsInTurns& steps, const std::atomic<int64_t>& done, int64_t index,
               int64_t order) {
  const auto turnCame = [&] { return done.load(std::memory_order_acquire) == index; };
  for (int look = 0; look < kLooksBeforeSleeping && !turnCame(); ++look) {
    if (!MayGoOn(steps, order)) return false;
    RelaxWhileWaiting(look);
  }
  if (!turnCame()) {
    std::unique_lock<std::mutex> held(steps.lock);
    steps.changed.wait(held, [&] { return turnCame() || !MayGoOn(steps, order); });
  }
  return turnCame() && MayGoOn(steps, order);
}

void Advance(StepsInTurns& steps, std::atomic<int64_t>& done, int64_t index) {
  done.store(index + 1, std::memory_order_release);
  TellTheOther(steps);
}

// Kept when it comes before any failure kept so far; reported by the job's
// thread once both are done.
void KeepFailure(StepsInTurns& steps, int64_t order, FailedOperation operation, int error) {
  {
    std::lock_guard<std::mutex> held(steps.lock);
    if (order < steps.firstFailure.load()) {
      steps.failedOperation = operation;
      steps.failedError = error;
      steps.firstFailure.store(order);
    }
  }
  steps.changed.notify_all();
}

// One thread's steps, from `first` on, with the buffer `bytes`; it stops at
// the first step it must not take.
void TakeSteps(StepsInTurns& steps, int64_t first, uint8_t* bytes) {
  Disk& disk = TheDisk();
  const int64_t stepSize = steps.stepSize;
  for (int64_t index = first; index < steps.stepCount; index += steps.stride) {
    const int64_t rest = steps.left - index * stepSize;
    const auto wanted = static_cast<size_t>(std::min(rest, stepSize));
    // Whole blocks, as every read asks.
    const size_t asked = WholeBlocks(wanted);
    if (!AwaitTurn(steps, steps.readsDone, index, ReadOrder(index))) return;
    size_t done = 0;
    int error = disk.Read(steps.source, bytes, asked, &done);
    if (error != 0 || done < wanted) {
      KeepFailure(steps, ReadOrder(index), FailedOperation::kRead, error);
      return;
    }
    Advance(steps, steps.readsDone, index);
    CodeBlocks(bytes, asked, steps.code);

    if (!AwaitTurn(steps, steps.writesDone, index, WriteOrder(index))) return;
    if (!OnHelperThread()) {
      ShowProgress(steps.count - rest, steps.count);
      // Looked at after the wait for the turn, which a Ctrl-C does not cut
      // short, and before the write.
      ActOnBreak();
    }
    MakeRoomFor(steps.room, steps.destination, stepSize, rest);
    error = disk.Write(steps.destination, bytes, wanted, &done);
    if (error != 0 || done < wanted) {
      KeepFailure(steps, WriteOrder(index), FailedOperation::kWrite, error);
      return;
    }
    steps.room->at += static_cast<int64_t>(wanted);
    Advance(steps, steps.writesDone, index);
  }
}

void TakeHelpersSteps(void* context) {
  auto& steps = *static_cast<StepsInTurns*>(context);
  TakeSteps(steps, 1, steps.helpersBytes);
}

// The helper stops at its next turn and is waited for; the program's
// ending calls it before anything else.
void StopTurns() {
  if (takingTurns == nullptr) return;
  takingTurns->stop.store(true);
  TellTheOther(*takingTurns);
  JoinHelper(&takingTurns->helper);
  takingTurns = nullptr;
}

}  // namespace

void MoveInBufferedSteps(FileHandle source, FileHandle destination, int64_t count, int64_t left,
                         int32_t code, bool inTurns, RoomAhead* room) {
  StepBuffers buffers = TakeStepBuffers();
  StepsInTurns steps;
  steps.source = source;
  steps.destination = destination;
  steps.code = code;
  steps.count = count;
  steps.left = left;
  steps.room = room;
  const auto inTurnsSize = static_cast<int64_t>(kBufferedStep);
  const auto aloneSize = static_cast<int64_t>(kBufferedStepAlone);
  // Every other step each, unless no helper starts: then one thread takes
  // steps of both buffers.
  steps.stepSize = inTurnsSize;
  steps.stepCount = (left + inTurnsSize - 1) / inTurnsSize;
  steps.stride = 2;
  steps.helpersBytes = buffers.get() + kBufferedStep;
  const bool alongside =
      inTurns && left > aloneSize && StartHelper(&steps.helper, TakeHelpersSteps, &steps);
  if (alongside) {
    takingTurns = &steps;
    SetHelperStop(StopTurns);
  } else {
    steps.stepSize = aloneSize;
    steps.stepCount = (left + aloneSize - 1) / aloneSize;
    steps.stride = 1;
  }
  TakeSteps(steps, 0, buffers.get());
  if (alongside) {
    // The helper ends by itself, its steps done or stopped by a failure.
    JoinHelper(&steps.helper);
    SetHelperStop(nullptr);
    takingTurns = nullptr;
  }
  if (steps.firstFailure.load() != kNoFailure) {
    const bool read = steps.failedOperation == FailedOperation::kRead;
    FailAtRunTime(steps.failedError, steps.failedOperation, read ? TheJob.ORIGEN : TheJob.DESTINO);
  }
}
