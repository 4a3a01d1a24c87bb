#include "job/run_job.h"

#include <string>

#include "job/copy_piece.h"
#include "job/job.h"
#include "job/open_destination.h"
#include "job/piece.h"
#include "job/replacing_road.h"
#include "job/run_state.h"
#include "job/written_file.h"
#include "messages/catalogue.h"
#include "messages/screen_reports.h"
#include "platform/break_flag.h"
#include "platform/calls_taking_breaks.h"
#include "platform/console.h"
#include "platform/disk.h"
#include "platform/program_end.h"

namespace {

constexpr uint8_t kStatusColor = 143;

// The run starts from what the user gave: switch A appends, and reports
// name the destination as given.
RunState BeginRun() {
  RunState run;
  run.appending = TheJob.appendToDestination;
  run.destinationName = TheJob.DESTINO;
  return run;
}

void PrepareSource(RunState& run) {
  Disk& disk = TheDisk();
  // Reading alone: nothing is written through the source's own handle, not
  // even in place, where the destination is a second open file of its own.
  int error = disk.FindPlace(TheJob.ORIGEN, &run.sourcePlace);
  if (error == 0) {
    error = TakingBreaks(
        [&] { return disk.OpenAt(run.sourcePlace, OpenMode::kReadOnly, &run.source); });
  }
  if (error != 0) FailWith(Error::kSourceOpen, TheJob.ORIGEN, SystemErrorText(error));
  // Read from the open file, never changed: reading needs no write permission.
  run.sourceAttributes = disk.ReadAttributesOf(run.source);
  run.sourceTime = disk.ReadTime(run.source);
  if (run.road != Road::kThroughTemporary) FindDestination(run);
}

// The reason for kPieceOutsideSource: the bytes the piece needs against those the source holds.
std::string PieceOutsideSource(int64_t size) {
  // In 64 bits: the start and the count together may pass 32.
  const int64_t asked = TheJob.CUANTO;
  const int64_t needed = TheJob.POS_ORIGEN + (asked < 0 ? -asked : asked);
  return "the file holds " + std::to_string(size) + " bytes, the piece needs " +
         std::to_string(needed) + " (from byte " + std::to_string(TheJob.POS_ORIGEN) + ", count " +
         std::to_string(TheJob.CUANTO) + ")";
}

void ResolveCuanto(RunState& run) {
  int64_t size;
  if (int error = TheDisk().Size(run.source, &size)) {
    FailAtRunTime(error, FailedOperation::kRead, TheJob.ORIGEN);
  }
  run.pieceLength = ResolveCount(size, TheJob.POS_ORIGEN, TheJob.CUANTO);
  if (run.pieceLength < 0) {
    FailWith(Error::kPieceOutsideSource, TheJob.ORIGEN, PieceOutsideSource(size));
  }
}

// Opened on the run's road, and positioned where the piece goes: at the
// end of a file appended to, else at its start.
void PrepareDestination(RunState& run) {
  Disk& disk = TheDisk();
  if (run.road == Road::kThroughTemporary) OpenTemporary(run);
  else OpenDestination(run);
  int64_t pieceFrom = 0;
  if (run.appending) {
    int error = disk.Size(run.destination, &pieceFrom);
    if (!error) error = disk.Seek(run.destination, pieceFrom);
    if (error) FailAtRunTime(error, FailedOperation::kWrite, run.destinationName);
  }
  NoteWrittenFile(run.destination, run.destinationName, pieceFrom, run.appending);
  // The piece goes where the final screen would: the screen goes elsewhere.
  if (disk.IsStandardOutput(run.destination)) SendFinalScreenToStandardError();
}

void ShowStatusLine() {
  SetTextColor(kStatusColor);
  WriteCentered(Catalogue.Text(Interface::kCopyingStatus));
  SetTextColor(kNormalColor);
}

Piece PieceOf(const RunState& run) {
  return {.source = run.source,
          .destination = run.destination,
          .start = TheJob.POS_ORIGEN,
          .count = run.pieceLength,
          .xorByte = CodingOf(TheJob.BYTE_CODIF),
          .sourceName = TheJob.ORIGEN,
          .destinationName = run.destinationName};
}

void CloseSource(RunState& run) {
  Disk& disk = TheDisk();
  if (run.road == Road::kThroughTemporary) KeepTheSourcesFile(run);
  if (int error = disk.Close(run.source)) {
    FailWith(Error::kSourceClose, TheJob.ORIGEN, SystemErrorText(error));
  }
  if (run.road == Road::kInPlace) disk.RestoreGuardedAttributes();
}

// kDestinationClose: the destination could not be cut, flushed or closed.
[[noreturn]] void FailOnDestination(const RunState& run, int error) {
  FailWith(Error::kDestinationClose, run.destinationName, SystemErrorText(error));
}

// Cut after the piece (an appended-to file only grows: nothing is cut) and
// closed; a piece that is to replace the source is on the medium by then.
void CloseDestination(RunState& run) {
  Disk& disk = TheDisk();
  if (!run.appending) {
    if (int error = disk.Truncate(run.destination)) FailOnDestination(run, error);
  }
  if (run.road == Road::kThroughTemporary) {
    // The piece must be on the medium before it takes the source's place.
    if (int error = disk.Sync(run.destination)) FailOnDestination(run, error);
  } else {
    // A Ctrl-Break until now ends the run before the piece is in place.
    ActOnBreak();
  }
  if (int error = disk.Duplicate(run.destination, &run.kept)) FailOnDestination(run, error);
  NoteWrittenFileClosing();
  if (int error = disk.Close(run.destination)) FailOnDestination(run, error);
}

// A destination appended to keeps its attributes and time, given through
// the job's own handle alone.
void KeepAppendedTimeAndAttributes(RunState& run) {
  if (!run.appending) return;
  Disk& disk = TheDisk();
  const int timeError = disk.SetTimeOf(run.kept, run.destinationTime);
  const int attributesError = disk.SetAttributesOf(run.kept, run.destinationAttributes);
  // The piece is there all the same; what the system refuses an
  // append-only file is told.
  if (run.appendsOnly && (timeError || attributesError)) {
    run.notice = DiagnosticLine(
        run.destinationName,
        std::string("appended, but its ") +
            (timeError && attributesError ? "time stamp and attributes"
             : timeError                  ? "time stamp"
                                          : "attributes") +
            " could not be set back: " + SystemErrorText(timeError ? timeError : attributesError));
  }
}

void Finish(RunState& run) {
  CloseSource(run);
  CloseDestination(run);
  // The piece that replaces the source gets its attributes before the rename.
  const bool replacing = run.road == Road::kThroughTemporary;
  if (replacing) PutPieceInPlaceOfSource(run);
  // The piece is in place: the run ends as completed, Ctrl-Break or not.
  HoldBackBreaks(true);
  if (!replacing) KeepAppendedTimeAndAttributes(run);
  TheDisk().Close(run.kept);  // only attributes went through it
}

void ShowCompletion(const RunState& run) {
  ShowTitle();
  SetTextColor(kReportColor);
  WriteText(Catalogue.Text(Interface::kCopiedReport));
  WriteText(std::to_string(run.pieceLength));
  WriteText(" bytes.");
  WriteLineEnd();
  SetTextColor(kNormalColor);
  WriteLineEnd();
}

}  // namespace

void RunJob() {
  RunState run = BeginRun();
  ChooseReplacingRoad(run);
  PrepareSource(run);
  ResolveCuanto(run);
  PrepareDestination(run);
  ShowStatusLine();
  CopyPiece(PieceOf(run));
  Finish(run);
  ShowCompletion(run);
  EndProgram(kExitCompleted, run.notice);
}
