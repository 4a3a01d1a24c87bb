#include "job/buffered_steps.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>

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

// One step's bytes, and what reading them gave.
struct Step {
  uint8_t* bytes = nullptr;
  size_t wanted = 0;  // the piece's bytes in it
  int error = 0;      // the read's system error
  size_t done = 0;    // the bytes the read gave
};

// The steps between the helper that reads them and the job that writes them.
struct StepsInFlight {
  FileHandle source = -1;
  int32_t code = -1;
  int64_t left = 0;  // the piece's bytes from the first step on
  int64_t stepCount = 0;
  Step steps[kBufferedStepsAtATime];
  std::mutex lock;
  std::condition_variable changed;
  int64_t stepsRead = 0;     // read and coded: ready to be written
  int64_t stepsWritten = 0;  // written: their buffers free again
  bool stop = false;
  HelperThread helper;
};

// The steps in flight now, for the program's ending to stop.
StepsInFlight* inFlight = nullptr;

Step& StepAt(StepsInFlight& flight, int64_t index) {
  return flight.steps[index % kBufferedStepsAtATime];
}

bool ReadStep(StepsInFlight& flight, int64_t index) {
  Step& step = StepAt(flight, index);
  const int64_t from = index * static_cast<int64_t>(kBufferedStep);
  step.wanted =
      static_cast<size_t>(std::min(flight.left - from, static_cast<int64_t>(kBufferedStep)));
  // Whole blocks, as every read asks.
  const size_t asked = WholeBlocks(step.wanted);
  step.error = TheDisk().Read(flight.source, step.bytes, asked, &step.done);
  const bool whole = step.error == 0 && step.done >= step.wanted;
  if (whole) CodeBlocks(step.bytes, asked, flight.code);
  return whole;
}

// The helper's work: every step in order, each once its buffer is free;
// nothing is read past a read that failed.
void ReadSteps(void* context) {
  StepsInFlight& flight = *static_cast<StepsInFlight*>(context);
  for (int64_t index = 0; index < flight.stepCount; ++index) {
    {
      std::unique_lock<std::mutex> held(flight.lock);
      flight.changed.wait(
          held, [&] { return flight.stop || index - flight.stepsWritten < kBufferedStepsAtATime; });
      if (flight.stop) return;
    }
    const bool whole = ReadStep(flight, index);
    {
      std::lock_guard<std::mutex> held(flight.lock);
      flight.stepsRead = index + 1;
    }
    flight.changed.notify_all();
    if (!whole) return;
  }
}

void AwaitRead(StepsInFlight& flight, int64_t index) {
  std::unique_lock<std::mutex> held(flight.lock);
  flight.changed.wait(held, [&] { return flight.stepsRead > index; });
}

void FreeStep(StepsInFlight& flight, int64_t index) {
  {
    std::lock_guard<std::mutex> held(flight.lock);
    flight.stepsWritten = index + 1;
  }
  flight.changed.notify_all();
}

// The helper stops at its next step and is waited for; the program's
// ending calls it before anything else.
void StopReading() {
  if (inFlight == nullptr) return;
  {
    std::lock_guard<std::mutex> held(inFlight->lock);
    inFlight->stop = true;
  }
  inFlight->changed.notify_all();
  JoinHelper(&inFlight->helper);
  inFlight = nullptr;
}

}  // namespace

void MoveInBufferedSteps(FileHandle source, FileHandle destination, int64_t count, int64_t left,
                         int32_t code, RoomAhead* room) {
  StepBuffers buffers = TakeStepBuffers();
  StepsInFlight flight;
  flight.source = source;
  flight.code = code;
  flight.left = left;
  const auto step = static_cast<int64_t>(kBufferedStep);
  flight.stepCount = (left + step - 1) / step;
  for (int i = 0; i < kBufferedStepsAtATime; ++i) {
    flight.steps[i].bytes = buffers.get() + static_cast<size_t>(i) * kBufferedStep;
  }
  const bool alongside = StartHelper(&flight.helper, ReadSteps, &flight);
  if (alongside) {
    inFlight = &flight;
    SetHelperStop(StopReading);
  }

  for (int64_t index = 0; index < flight.stepCount; ++index) {
    const int64_t rest = left - index * step;
    ShowProgress(count - rest, count);
    MakeRoomFor(room, destination, step, rest);
    if (alongside) {
      AwaitRead(flight, index);
    } else {
      ReadStep(flight, index);
    }
    // Looked at after the wait for the step, which a Ctrl-C does not cut
    // short, and before a write that may wait on its own.
    ActOnBreak();
    const Step& read = StepAt(flight, index);
    EnsureWholeRead(read.error, read.done, read.wanted);
    WriteWhole(destination, read.bytes, read.wanted);
    room->at += static_cast<int64_t>(read.wanted);
    if (alongside) FreeStep(flight, index);
  }
  if (alongside) {
    SetHelperStop(nullptr);
    StopReading();
  }
}
