// The holes of a sparse source that stay holes in the destination: where
// the piece lands uncoded in a regular file beyond that file's old end, the
// piece's whole 32 KiB blocks (counted from its start) that lie in a hole
// are neither read nor written, and so is its last block when it lies in
// the hole as a whole. The destination is extended over them instead, in
// one step for each hole, so that wherever the job stops the destination
// has the size and the bytes that the copy block by block would have left.
// Anywhere else a hole's zeros are moved as any other bytes.
#pragma once

#include <cstdint>

#include "job/piece.h"

struct SourceHoles {
  bool kept = false;  // holes may be kept: turns false when the files say otherwise
  const Piece* piece = nullptr;
  int64_t landsAt = 0;   // where the piece lands in the destination
  int64_t keptFrom = 0;  // the source's bytes from here on land beyond the destination's old end
  // What the source told last: from `askedAt`, a hole up to `dataFrom`,
  // then data up to `dataTo`.
  int64_t askedAt = 0;
  int64_t dataFrom = 0;
  int64_t dataTo = 0;
};

// For the piece, landing as `landing` says.
SourceHoles FindHoles(const Piece& piece, const Landing& landing);

// From byte `done` of the piece on: how many bytes lie in whole blocks of
// one hole that may be kept (`hole`), or else how many are to be moved
// before such blocks begin, up to a block's end or the piece's. Leaves the
// source's position at that byte.
struct Stretch {
  bool hole = false;
  int64_t length = 0;
};
Stretch NextStretch(SourceHoles* holes, int64_t done);

// Passes `length` bytes of a hole from byte `done` of the piece: the
// destination extended over them and both positions moved past them. False
// when they must be moved after all: the destination takes no holes, or the
// source no longer reaches past them (a read then tells how it ends).
bool PassHole(SourceHoles* holes, int64_t done, int64_t length);
