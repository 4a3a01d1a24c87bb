// The holes of a sparse source that stay holes in the destination: where
// the piece lands uncoded (or coded with 0) in a regular file beyond that
// file's old end, a hole is neither read nor written; the destination is
// extended over it instead, so that wherever the job stops the destination
// has the size and the bytes that the copy block by block would have left.
// Anywhere else a hole's zeros are read and written as any other bytes.
#pragma once

#include <cstdint>

#include "platform/disk.h"

struct SourceHoles {
  bool kept = false;  // holes may be kept: turns false when the files say otherwise
  FileHandle source = -1;
  FileHandle destination = -1;
  int64_t start = 0;     // the piece's start in the source
  int64_t landsAt = 0;   // and in the destination
  int64_t keptFrom = 0;  // the source's bytes from here on land beyond the destination's old end
  // What the source told last: from `askedAt`, a hole up to `dataFrom`,
  // then data up to `dataTo`.
  int64_t askedAt = 0;
  int64_t dataFrom = 0;
  int64_t dataTo = 0;
  // Blocks of a hole passed one by one but not yet passed on the files:
  // the source's bytes from `deferredFrom` up to `deferredTo` (none when
  // equal). Both positions still stand at `deferredFrom`.
  int64_t deferredFrom = 0;
  int64_t deferredTo = 0;
  // Blocks are deferred until passing them on the files once fails; then
  // each is passed, or moved, alone.
  bool deferring = true;
};

// For the piece from `start` of the source onto the destination's position;
// `xorByte` as for CopyPiece.
SourceHoles FindHoles(FileHandle source, FileHandle destination, int64_t start, int32_t xorByte);

// From source position `at`, `left` bytes of the piece to go: how many of
// them lie in one hole that may be kept (`hole`), or else how many are to be
// moved before such a hole begins. Leaves the source's position at `at`.
struct Stretch {
  bool hole = false;
  int64_t length = 0;
};
Stretch NextStretch(SourceHoles* holes, int64_t at, int64_t left);

// Passes `length` bytes of a hole from source position `at`: the destination
// extended over them and both positions moved past them. False when they
// must be moved after all: the destination takes no holes, or the source no
// longer reaches past them (a read then tells how it ends).
bool PassHole(SourceHoles* holes, int64_t at, int64_t length);

// Blocks of a hole, passed one by one, are passed on the files a stretch at
// a time: one extension of the destination for many blocks. At most this
// many bytes wait, so that an ending by a signal leaves the destination
// little behind.
inline constexpr int64_t kDeferredHoleLimit = int64_t{8} << 20;

// Passes the blocks noted as passed on the files, as PassHole does. False when they
// must be moved after all: both positions then stand at `deferredFrom`, and
// no block is deferred any more.
bool PassDeferredHoles(SourceHoles* holes);

// What becomes of a block of the 32 KiB road, `length` bytes from source
// position `at` (`last`: the piece's last): passed in a hole (noted, or
// passed on the files), to be moved, or, where blocks noted before cannot
// be passed after all, the road goes back to `deferredFrom`.
enum class BlockInHole { kPassed, kMove, kGoBack };
BlockInHole PassBlock(SourceHoles* holes, int64_t at, int64_t length, bool last);
