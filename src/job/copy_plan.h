// How the piece's bytes move, chosen once for the piece: the means (inside
// the system only where that moves no bytes through memory, through this
// process's buffer elsewhere, which measured faster on file systems held in
// memory and on media, in place and growing, from any start), the steps
// they take, and whether room is set aside ahead of the writes.
#pragma once

#include <cstdint>

#include "job/piece.h"

enum class CopyMeans { kInSystem, kThroughBuffer };

// What the choice rests on.
struct MeansGround {
  bool coding = false;         // the bytes are XOR-coded
  bool toDevice = false;       // the destination is a device, /dev/null say
  bool startsOnPages = false;  // source and destination positions lie on page boundaries
  bool sharesBlocks = false;   // the destination's file system clones blocks
};

CopyMeans ChooseMeans(const MeansGround& ground);

// Buffered steps once no key can come: 512 KiB. Larger ones gained nothing
// measurable and brought the program close to 2.5 MiB of memory.
inline constexpr int64_t kBufferedStepBlocks = 16;
// While a key can come, a run of the system's copy is kept short enough for
// a key to be seen within this many microseconds of copying.
inline constexpr int64_t kKeySeenWithin = 5000;
// A device's runs once no key can come: 8 MiB, which it takes in a few
// milliseconds, so that a request for progress is answered as soon.
inline constexpr int64_t kDeviceRunBlocks = 256;
// A step bounded by its stretch alone.
inline constexpr int64_t kWholeStretch = INT64_MAX;

struct CopyPlan {
  CopyMeans means = CopyMeans::kThroughBuffer;
  // The system's copy shares blocks (a clone): a run costs no bytes, so once
  // no key can come it takes the whole stretch at once.
  bool clones = false;
  // Room is set aside ahead of the writes (preallocation) where the
  // destination grows on a medium; in memory it costs more than it saves.
  bool reservesRoom = false;
  // Blocks of the next run of the system's copy while a key can come.
  int64_t runBlocks = 1;
};

// For the piece, landing as `landing` says.
CopyPlan PlanCopy(const Piece& piece, const Landing& landing);

// The most whole blocks the next step may take.
int64_t StepBlocks(const CopyPlan& plan, bool keyCanCome);

// A run of the system's copy of `blocks` blocks took `microseconds`: runs
// double while they take well under the time a key may wait, and halve
// once one takes longer.
void PaceRuns(CopyPlan* plan, int64_t blocks, int64_t microseconds);

// The clock the runs are timed by, in microseconds; tests give one of
// their own, nullptr the steady clock again.
using RunClock = int64_t (*)();
void UseRunClock(RunClock clock);
int64_t RunClockNow();
