#include "job/run_job.h"

#include <string>

#include "job/copy_piece.h"
#include "job/job.h"
#include "messages/catalogue.h"
#include "messages/screen_reports.h"
#include "platform/console.h"
#include "platform/disk.h"
#include "platform/program_end.h"

namespace {

constexpr uint8_t kEsc = 27;
constexpr uint8_t kStatusColor = 143;

// What the job found before it changed anything, and how it goes on.
struct JobState {
  FileHandle source = -1;
  FileHandle destination = -1;
  uint16_t sourceAttributes = 0;
  uint16_t destinationAttributes = 0;
  FileTime sourceTime;
  FileTime destinationTime;
  bool replaceThroughTemporary = false;
};

uint8_t FoldToUpper(uint8_t code) {
  return (code >= 'a' && code <= 'z') ? static_cast<uint8_t>(code - 'a' + 'A') : code;
}

// Reads answers until one is accepted; extended keys count by their scan code.
uint8_t ReadAnswer(bool (*accepted)(uint8_t)) {
  for (;;) {
    uint8_t key = FoldToUpper(ReadAnswerKey());
    if (key != 0 && accepted(key)) return key;
  }
}

uint8_t Letter(int slot) { return static_cast<uint8_t>(Catalogue.KeyLetter[slot]); }

void ConfirmSameFile(JobState& state) {
  if (TheJob.ORIGEN != TheJob.DESTINO || TheJob.replaceSourceSilently) return;
  WriteText(Catalogue.InterfaceText[8]);
  uint8_t answer = ReadAnswer([](uint8_t key) { return key == Letter(1) || key == Letter(2); });
  if (answer == Letter(2)) AbortByUser();
  TheJob.DESTINO = kTemporaryName;
  state.replaceThroughTemporary = true;
  // The temporary name must not name the source itself: the piece would
  // overwrite the bytes it is read from, and the rename would lose both.
  Disk& disk = TheDisk();
  if (TheJob.ORIGEN == kTemporaryName ||
      disk.Identify(TheJob.ORIGEN).SameFileAs(disk.Identify(kTemporaryName))) {
    FailWith(7, TheJob.ORIGEN, "the source is the temporary file itself");
  }
}

void PrepareSource(JobState& state) {
  Disk& disk = TheDisk();
  state.sourceAttributes = disk.ReadAttributes(TheJob.ORIGEN, Links::kFollow);
  disk.SetAttributes(TheJob.ORIGEN, kArchive, Links::kFollow);
  // Nothing is written through the source's handle: reading alone will do
  // where writing is refused.
  if (int error = disk.Open(TheJob.ORIGEN, OpenMode::kReadWriteOrReadOnly, Links::kFollow,
                            &state.source)) {
    FailWith(2, TheJob.ORIGEN, SystemErrorText(error));
  }
  state.sourceTime = disk.ReadTime(state.source);
}

// Error 3's reason: the bytes the piece needs against those the source holds.
std::string PieceOutsideSource(int64_t size) {
  int64_t needed = TheJob.POS_ORIGEN + (TheJob.CUANTO < 0 ? -TheJob.CUANTO : TheJob.CUANTO);
  return "the file holds " + std::to_string(size) + " bytes, the piece needs " +
         std::to_string(needed) + " (from byte " + std::to_string(TheJob.POS_ORIGEN) +
         ", count " + std::to_string(TheJob.CUANTO) + ")";
}

void ResolveCuanto(const JobState& state) {
  int64_t size;
  if (int error = TheDisk().Size(state.source, &size)) {
    FailAtRunTime(error, FailedOperation::kRead, TheJob.ORIGEN);
  }
  int64_t count = ResolveCount(size, TheJob.POS_ORIGEN, TheJob.CUANTO);
  if (count < 0) FailWith(3, TheJob.ORIGEN, PieceOutsideSource(size));
  TheJob.CUANTO = count;
}

void PrepareDestination(JobState& state) {
  Disk& disk = TheDisk();
  // A link planted under the temporary name is never followed.
  const Links links = state.replaceThroughTemporary ? Links::kDoNotFollow : Links::kFollow;
  state.destinationAttributes = disk.ReadAttributes(TheJob.DESTINO, links);
  disk.SetAttributes(TheJob.DESTINO, kArchive, links);
  if (disk.Open(TheJob.DESTINO, OpenMode::kReadWrite, links, &state.destination) != 0) {
    if (int error = disk.Create(TheJob.DESTINO, links, &state.destination)) {
      FailWith(4, TheJob.DESTINO, SystemErrorText(error));
    }
  } else if (TheJob.askIfDestinationExists) {
    WriteText(Catalogue.InterfaceText[9]);
    uint8_t answer = ReadAnswer(
        [](uint8_t key) { return key == kEsc || key == Letter(3) || key == Letter(4); });
    if (answer == kEsc) AbortByUser();
    if (answer == Letter(4)) TheJob.appendToDestination = true;
  }
  state.destinationTime = disk.ReadTime(state.destination);
  if (TheJob.appendToDestination) {
    int64_t size;
    int error = disk.Size(state.destination, &size);
    if (!error) error = disk.Seek(state.destination, size);
    if (error) FailAtRunTime(error, FailedOperation::kWrite, TheJob.DESTINO);
  }
}

void ShowStatusLine() {
  SetTextColor(kStatusColor);
  WriteCentered(Catalogue.InterfaceText[10]);
  SetTextColor(kNormalColor);
}

// Error 6: the destination could not be cut, flushed or closed.
[[noreturn]] void FailOnDestination(int error) {
  FailWith(6, TheJob.DESTINO, SystemErrorText(error));
}

void Finish(const JobState& state) {
  Disk& disk = TheDisk();
  // The file that takes the source's place keeps its permissions and owner,
  // an executable bit included.
  if (state.replaceThroughTemporary) disk.CopyPermissions(state.source, state.destination);
  if (int error = disk.Close(state.source)) FailWith(5, TheJob.ORIGEN, SystemErrorText(error));
  // Also when the piece is to take the source's place: a source named
  // through a link keeps its file, and a failed rename leaves it as it was.
  disk.SetAttributes(TheJob.ORIGEN, state.sourceAttributes, Links::kFollow);
  if (int error = disk.Truncate(state.destination)) FailOnDestination(error);
  // The piece must be on the medium before it takes the source's place.
  if (state.replaceThroughTemporary) {
    if (int error = disk.Sync(state.destination)) FailOnDestination(error);
  }
  if (int error = disk.Close(state.destination)) FailOnDestination(error);
  if (state.replaceThroughTemporary) {
    // One step: at no moment is there neither the source nor the piece.
    if (int error = disk.Rename(kTemporaryName, TheJob.ORIGEN)) {
      FailWith(7, kTemporaryName,
               "cannot be renamed to " + TheJob.ORIGEN + ": " + SystemErrorText(error));
    }
    disk.SetAttributes(TheJob.ORIGEN, state.sourceAttributes, Links::kFollow);
    disk.SetTime(TheJob.ORIGEN, state.sourceTime);
    TheJob.DESTINO = TheJob.ORIGEN;
  }
  if (TheJob.appendToDestination) {
    disk.SetTime(TheJob.DESTINO, state.destinationTime);
    disk.SetAttributes(TheJob.DESTINO, state.destinationAttributes, Links::kFollow);
  }
}

void ShowCompletion() {
  ShowTitle();
  SetTextColor(kReportColor);
  WriteText(Catalogue.InterfaceText[11]);
  WriteText(std::to_string(TheJob.CUANTO));
  WriteText(" bytes.");
  WriteLineEnd();
  SetTextColor(kNormalColor);
  WriteLineEnd();
}

}  // namespace

void RunJob() {
  JobState state;
  ConfirmSameFile(state);
  PrepareSource(state);
  ResolveCuanto(state);
  PrepareDestination(state);
  ShowStatusLine();
  CopyPiece(state.source, state.destination, TheJob.POS_ORIGEN, TheJob.CUANTO, TheJob.BYTE_CODIF);
  Finish(state);
  ShowCompletion();
  EndProgram(0);
}
