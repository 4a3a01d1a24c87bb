// How the piece's bytes move, chosen once for the piece, for the 32 KiB
// blocks and the large steps alike: inside the system only where that
// moves no bytes through memory, through this process's buffer elsewhere,
// which measured faster on file systems held in memory and on media, in
// place and growing, from any start.
#pragma once

#include <cstdint>

#include "platform/disk.h"

enum class CopyMeans { kInSystem, kThroughBuffer };

// What the choice rests on.
struct MeansGround {
  bool coding = false;         // the bytes are XOR-coded
  bool toDevice = false;       // the destination is a device, /dev/null say
  bool startsOnPages = false;  // source and destination positions lie on page boundaries
  bool sharesBlocks = false;   // the destination's file system clones blocks
};

CopyMeans ChooseMeans(const MeansGround& ground);

struct CopyPlan {
  CopyMeans means = CopyMeans::kThroughBuffer;
  // Room is set aside ahead of the writes (preallocation) where the
  // destination grows on a medium; in memory it costs more than it saves.
  bool reservesRoom = false;
};

// For `count` bytes from source position `from` onto the destination's
// position; `xorByte` codes them, or is -1 for none.
CopyPlan PlanCopy(FileHandle destination, int64_t from, int64_t count, int32_t xorByte);
