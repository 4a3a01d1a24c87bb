#include "job/source_holes.h"

#include <algorithm>
#include <cerrno>
#include <limits>

#include "job/block_moves.h"
#include "platform/program_end.h"

namespace {

constexpr int64_t kNoEnd = std::numeric_limits<int64_t>::max();
constexpr auto kBlock = static_cast<int64_t>(BlockSize);

// What the source says of its holes from `at` on; holes are no longer kept
// when it tells nothing sound.
void AskSource(SourceHoles* holes, int64_t at) {
  Disk& disk = TheDisk();
  const Piece& piece = *holes->piece;
  holes->askedAt = at;
  int64_t data = 0, hole = 0, size = 0;
  const int error = disk.NextData(piece.source, at, &data);
  if (error == ENXIO) {
    // No data from here on: a hole up to the end, where the source still
    // reaches that far. From its end on the bytes are read, and a source that
    // ends inside the piece is reported as it always was.
    holes->dataFrom = disk.Size(piece.source, &size) == 0 ? std::max(at, size) : at;
    holes->dataTo = kNoEnd;
  } else if (error != 0 || data < at || disk.NextHole(piece.source, data, &hole) != 0 ||
             hole <= data) {
    holes->kept = false;
  } else {
    holes->dataFrom = data;
    holes->dataTo = hole;
  }
  // Asking moved the source's position.
  SeekSource(piece, at);
}

// The first edge of one of the piece's blocks at or after source position
// `at`, and the last at or before it; the piece's end counts as one.
int64_t BlockEdgeFrom(const Piece& piece, int64_t at) {
  const int64_t end = piece.start + piece.count;
  if (at >= end) return end;
  return std::min(end, piece.start + (at - piece.start + kBlock - 1) / kBlock * kBlock);
}
int64_t BlockEdgeUpTo(const Piece& piece, int64_t at) {
  const int64_t end = piece.start + piece.count;
  if (at >= end) return end;
  return piece.start + (at - piece.start) / kBlock * kBlock;
}

}  // namespace

SourceHoles FindHoles(const Piece& piece, const Landing& landing) {
  SourceHoles holes{.piece = &piece};
  // Coded zeros are no zeros; a pipe has neither a position nor a size.
  if (piece.xorByte || !landing.placed || !TheDisk().MayHoldHoles(piece.source)) return holes;
  holes.kept = true;
  holes.landsAt = landing.at;
  holes.keptFrom = piece.start + std::max<int64_t>(0, landing.size - landing.at);
  return holes;
}

Stretch NextStretch(SourceHoles* holes, int64_t done) {
  const Piece& piece = *holes->piece;
  const int64_t at = piece.start + done, end = piece.start + piece.count;
  if (!holes->kept) return {false, piece.count - done};
  // Only whole blocks beyond the old end are passed: the one the old end
  // lies in is written, over its old bytes.
  const int64_t keptFrom = BlockEdgeFrom(piece, holes->keptFrom);
  if (at < keptFrom) return {false, keptFrom - at};
  if (at < holes->askedAt || at >= holes->dataTo) AskSource(holes, at);
  if (!holes->kept) return {false, piece.count - done};
  if (at < holes->dataFrom) {
    // The hole's whole blocks, and the bytes before the first of them.
    const int64_t first = BlockEdgeFrom(piece, at), last = BlockEdgeUpTo(piece, holes->dataFrom);
    if (first < last && first > at) return {false, first - at};
    if (first < last) return {true, last - at};
  }
  // The data, and the start of the next hole up to its first whole block.
  return {false, BlockEdgeFrom(piece, std::min(holes->dataTo, end)) - at};
}

bool PassHole(SourceHoles* holes, int64_t done, int64_t length) {
  Disk& disk = TheDisk();
  const Piece& piece = *holes->piece;
  const int64_t end = piece.start + done + length;
  int64_t size = 0;
  // A source cut short since it was asked has no such hole any more.
  if (disk.Size(piece.source, &size) != 0 || size < end) return false;
  const int64_t landsTo = holes->landsAt + done + length;
  if (int error = disk.ExtendTo(piece.destination, landsTo)) {
    if (error != EINVAL) FailAtRunTime(error, FailedOperation::kWrite, piece.destinationName);
    holes->kept = false;
    return false;
  }
  SeekDestination(piece, landsTo);
  SeekSource(piece, end);
  return true;
}
