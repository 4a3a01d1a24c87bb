#include "job/copy_piece.h"

#include <algorithm>
#include <memory>
#include <new>

#include "job/block_moves.h"
#include "job/copy_plan.h"
#include "job/room_ahead.h"
#include "job/source_holes.h"
#include "messages/screen_reports.h"
#include "platform/console.h"
#include "platform/program_end.h"
#include "platform/progress_request.h"

namespace {

constexpr auto kBlock = static_cast<int64_t>(BlockSize);
constexpr size_t kBufferSize = kBufferedStepBlocks * BlockSize;
constexpr std::align_val_t kBufferAlignment{4096};

struct GiveBack {
  void operator()(uint8_t* bytes) const { ::operator delete(bytes, kBufferAlignment); }
};
using StepBuffer = std::unique_ptr<uint8_t, GiveBack>;

// What a copy knows of its piece as it goes.
struct Copy {
  const Piece& piece;
  CopyPlan plan;
  SourceHoles holes;
  RoomAhead room;
  int64_t landsAt = 0;  // the piece's start in the destination
  int64_t done = 0;     // bytes of the piece behind
  // Taken only when a step through the buffer comes, and given back when
  // the piece is done, so that a copy inside the system never holds it.
  StepBuffer buffer;
};

// Before each step: a Ctrl-Break ends the job here, a request for progress
// is answered, and while a key can come the progress row is drawn and a key
// waiting aborts the job. Whether a key can come.
bool LookBeforeStep(const Copy& copy) {
  ActOnBreak();
  ShowProgress(copy.done, copy.piece.count);
  const bool keyCanCome = KeyCanStillArrive();
  if (keyCanCome && KeyWaiting()) AbortByUser();
  return keyCanCome;
}

// Where a step of at most `blocks` of the piece's blocks from `done` ends:
// at a block's edge, or at `stretchEnd`.
int64_t StepEnd(int64_t done, int64_t blocks, int64_t stretchEnd) {
  blocks = std::min(blocks, (stretchEnd - done) / kBlock + 1);
  return std::min(stretchEnd, (done / kBlock + blocks) * kBlock);
}

// Up to piece byte `end` through the buffer. The piece's last read asks for
// its last block whole, as every block's read does.
void MoveBuffered(Copy& copy, int64_t end, int64_t stretchEnd) {
  const Piece& piece = copy.piece;
  if (!copy.buffer) {
    copy.buffer.reset(static_cast<uint8_t*>(::operator new(kBufferSize, kBufferAlignment)));
  }
  const int64_t at = copy.landsAt + copy.done;
  MakeRoomFor(&copy.room, at, end - copy.done, stretchEnd - copy.done);
  const int64_t readTo = end < piece.count ? end : (piece.count + kBlock - 1) / kBlock * kBlock;
  MoveThroughBuffer(piece, {copy.buffer.get(), kBufferSize},
                    static_cast<size_t>(readTo - copy.done), static_cast<size_t>(end - copy.done));
  copy.done = end;
}

// Up to piece byte `end` inside the system, timed for the runs' pace. Where
// the system refuses, or stops short, the rest of the block it stopped in
// (or the next block, at a block's edge) goes through the buffer in the same
// step, and so does every step after it.
void RunInSystem(Copy& copy, int64_t end, int64_t stretchEnd) {
  const int64_t wanted = end - copy.done;
  bool inSystem = true;
  const int64_t began = RunClockNow();
  const auto moved =
      static_cast<int64_t>(CopyInSystem(copy.piece, static_cast<size_t>(wanted), &inSystem));
  PaceRuns(&copy.plan, (wanted + kBlock - 1) / kBlock, RunClockNow() - began);
  if (!inSystem) copy.plan.means = CopyMeans::kThroughBuffer;
  copy.done += moved;
  if (moved < wanted) MoveBuffered(copy, StepEnd(copy.done, 1, stretchEnd), stretchEnd);
}

// One step of the data before a hole or the piece's end, `stretch` bytes.
void MoveStep(Copy& copy, int64_t stretch, bool keyCanCome) {
  const int64_t stretchEnd = copy.done + stretch;
  const int64_t end = StepEnd(copy.done, StepBlocks(copy.plan, keyCanCome), stretchEnd);
  if (copy.plan.means == CopyMeans::kInSystem) {
    RunInSystem(copy, end, stretchEnd);
  } else {
    MoveBuffered(copy, end, stretchEnd);
  }
}

}  // namespace

void CopyPiece(const Piece& piece) {
  ForgetProgressRequests();
  SeekSource(piece, piece.start);
  if (piece.count == 0) return;
  // One plan for the piece; where the system copies, it does so until it
  // refuses.
  const Landing landing = LandingOf(piece.destination);
  const CopyPlan plan = PlanCopy(piece, landing);
  Copy copy{.piece = piece,
            .plan = plan,
            .holes = FindHoles(piece, landing),
            .room = RoomAheadOf(piece.destination, landing, plan.reservesRoom),
            .landsAt = landing.at,
            .done = 0,
            .buffer = nullptr};
  while (copy.done < piece.count) {
    const bool keyCanCome = LookBeforeStep(copy);
    const Stretch stretch = NextStretch(&copy.holes, copy.done);
    if (stretch.hole && PassHole(&copy.holes, copy.done, stretch.length)) {
      copy.done += stretch.length;
      continue;
    }
    MoveStep(copy, stretch.length, keyCanCome);
  }
}
