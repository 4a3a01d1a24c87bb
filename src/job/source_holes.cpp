#include "job/source_holes.h"

#include <algorithm>
#include <cerrno>
#include <limits>

#include "job/block_moves.h"
#include "platform/program_end.h"

namespace {

constexpr int64_t kNoEnd = std::numeric_limits<int64_t>::max();

void SeekOrFail(FileHandle file, int64_t position, FailedOperation operation) {
  if (int error = TheDisk().Seek(file, position)) {
    FailAtRunTime(
        error, operation,
        operation == FailedOperation::kRead ? TheCopyNames.source : TheCopyNames.destination);
  }
}

// What the source says of its holes from `at` on; holes are no longer kept
// when it tells nothing sound.
void AskSource(SourceHoles* holes, int64_t at) {
  Disk& disk = TheDisk();
  holes->askedAt = at;
  int64_t data = 0, hole = 0, size = 0;
  const int error = disk.NextData(holes->source, at, &data);
  if (error == ENXIO) {
    // No data from here on: a hole up to the end, where the source still
    // reaches that far. From its end on the bytes are read, and a source that
    // ends inside the piece is reported as it always was.
    holes->dataFrom = disk.Size(holes->source, &size) == 0 ? std::max(at, size) : at;
    holes->dataTo = kNoEnd;
  } else if (error != 0 || data < at || disk.NextHole(holes->source, data, &hole) != 0 ||
             hole <= data) {
    holes->kept = false;
  } else {
    holes->dataFrom = data;
    holes->dataTo = hole;
  }
  SeekOrFail(holes->source, at, FailedOperation::kRead);
}

int64_t DeferredHoleLength(const SourceHoles& holes) {
  return holes.deferredTo - holes.deferredFrom;
}

// Notes `length` bytes of a hole from source position `at`, right after
// those noted before, as passed; nothing is done to the files yet.
void DeferHole(SourceHoles* holes, int64_t at, int64_t length) {
  if (DeferredHoleLength(*holes) == 0) holes->deferredFrom = at;
  holes->deferredTo = at + length;
}

}  // namespace

SourceHoles FindHoles(FileHandle source, FileHandle destination, int64_t start, int32_t xorByte) {
  SourceHoles holes;
  Disk& disk = TheDisk();
  int64_t at = 0, size = 0;
  // Coded zeros are no zeros; a pipe has neither a position nor a size.
  if (xorByte > 0 || !disk.MayHoldHoles(source) || disk.Position(destination, &at) != 0 ||
      disk.Size(destination, &size) != 0) {
    return holes;
  }
  holes.kept = true;
  holes.source = source;
  holes.destination = destination;
  holes.start = start;
  holes.landsAt = at;
  holes.keptFrom = start + std::max<int64_t>(0, size - at);
  return holes;
}

Stretch NextStretch(SourceHoles* holes, int64_t at, int64_t left) {
  if (holes->kept && at < holes->keptFrom) {
    return {false, std::min(left, holes->keptFrom - at)};
  }
  if (holes->kept && (at < holes->askedAt || at >= holes->dataTo)) AskSource(holes, at);
  if (!holes->kept) return {false, left};
  if (at < holes->dataFrom) return {true, std::min(left, holes->dataFrom - at)};
  return {false, std::min(left, holes->dataTo - at)};
}

bool PassHole(SourceHoles* holes, int64_t at, int64_t length) {
  Disk& disk = TheDisk();
  const int64_t end = at + length;
  int64_t size = 0;
  // A source cut short since it was asked has no such hole any more.
  if (disk.Size(holes->source, &size) != 0 || size < end) return false;
  const int64_t landsTo = holes->landsAt + (end - holes->start);
  if (int error = disk.ExtendTo(holes->destination, landsTo)) {
    if (error != EINVAL) FailAtRunTime(error, FailedOperation::kWrite, TheCopyNames.destination);
    holes->kept = false;
    return false;
  }
  SeekOrFail(holes->destination, landsTo, FailedOperation::kWrite);
  SeekOrFail(holes->source, end, FailedOperation::kRead);
  return true;
}

bool PassDeferredHoles(SourceHoles* holes) {
  const int64_t length = DeferredHoleLength(*holes);
  if (length == 0) return true;
  holes->deferredTo = holes->deferredFrom;
  if (PassHole(holes, holes->deferredFrom, length)) return true;
  // Asking the source about its holes may have moved its position on.
  SeekOrFail(holes->source, holes->deferredFrom, FailedOperation::kRead);
  holes->deferring = false;
  return false;
}

BlockInHole PassBlock(SourceHoles* holes, int64_t at, int64_t length, bool last) {
  const Stretch stretch = NextStretch(holes, at, length);
  const bool inHole = stretch.hole && stretch.length == length;
  const bool deferred = inHole && holes->deferring;
  if (deferred) {
    DeferHole(holes, at, length);
    if (!last && DeferredHoleLength(*holes) < kDeferredHoleLimit) return BlockInHole::kPassed;
  }
  if (!PassDeferredHoles(holes)) return BlockInHole::kGoBack;
  if (deferred || (inHole && PassHole(holes, at, length))) return BlockInHole::kPassed;
  return BlockInHole::kMove;
}
