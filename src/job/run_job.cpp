#include "job/run_job.h"

#include <cerrno>
#include <string>

#include "job/copy_piece.h"
#include "job/job.h"
#include "messages/catalogue.h"
#include "messages/screen_reports.h"
#include "platform/break_flag.h"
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
  // ORIGEN and DESTINO are one file, written in place.
  bool inPlace = false;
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

// A letter of the catalogue as the key code that answers with it.
uint8_t AnswerKey(Letter letter) { return static_cast<uint8_t>(Catalogue.Key(letter)); }

void ConfirmSameFile(JobState& state) {
  if (TheJob.ORIGEN != TheJob.DESTINO || TheJob.replaceSourceSilently) return;
  WriteText(Catalogue.Text(Interface::kSameFileQuestion));
  uint8_t answer = ReadAnswer([](uint8_t key) {
    return key == AnswerKey(Letter::kSameFileYes) || key == AnswerKey(Letter::kSameFileNo);
  });
  if (answer == AnswerKey(Letter::kSameFileNo)) AbortByUser();
  TheJob.DESTINO = kTemporaryName;
  state.replaceThroughTemporary = true;
  // The temporary name must not name the source itself: the piece would
  // overwrite the bytes it is read from, and the rename would lose both.
  Disk& disk = TheDisk();
  if (TheJob.ORIGEN == kTemporaryName ||
      disk.Identify(TheJob.ORIGEN).SameFileAs(disk.Identify(kTemporaryName))) {
    FailWith(Error::kTemporaryFile, TheJob.ORIGEN, "the source is the temporary file itself");
  }
}

void PrepareSource(JobState& state) {
  Disk& disk = TheDisk();
  // Read, never changed: reading needs no write permission.
  state.sourceAttributes = disk.ReadAttributes(TheJob.ORIGEN, Links::kFollow);
  // Nothing is written through the source's handle: reading alone will do
  // where writing is refused.
  if (int error =
          disk.Open(TheJob.ORIGEN, OpenMode::kReadWriteOrReadOnly, Links::kFollow, &state.source)) {
    FailWith(Error::kSourceOpen, TheJob.ORIGEN, SystemErrorText(error));
  }
  state.sourceTime = disk.ReadTime(state.source);
}

// The reason for kPieceOutsideSource: the bytes the piece needs against those the source holds.
std::string PieceOutsideSource(int64_t size) {
  int64_t needed = TheJob.POS_ORIGEN + (TheJob.CUANTO < 0 ? -TheJob.CUANTO : TheJob.CUANTO);
  return "the file holds " + std::to_string(size) + " bytes, the piece needs " +
         std::to_string(needed) + " (from byte " + std::to_string(TheJob.POS_ORIGEN) + ", count " +
         std::to_string(TheJob.CUANTO) + ")";
}

void ResolveCuanto(const JobState& state) {
  int64_t size;
  if (int error = TheDisk().Size(state.source, &size)) {
    FailAtRunTime(error, FailedOperation::kRead, TheJob.ORIGEN);
  }
  int64_t count = ResolveCount(size, TheJob.POS_ORIGEN, TheJob.CUANTO);
  if (count < 0) FailWith(Error::kPieceOutsideSource, TheJob.ORIGEN, PieceOutsideSource(size));
  TheJob.CUANTO = count;
}

void AskAboutExistingDestination() {
  if (!TheJob.askIfDestinationExists) return;
  WriteText(Catalogue.Text(Interface::kDestinationExistsQuestion));
  uint8_t answer = ReadAnswer([](uint8_t key) {
    return key == kEsc || key == AnswerKey(Letter::kOverwrite) || key == AnswerKey(Letter::kAppend);
  });
  if (answer == kEsc) AbortByUser();
  if (answer == AnswerKey(Letter::kAppend)) TheJob.appendToDestination = true;
}

// A file left under the temporary name is used only when it is the user's
// own, as the open file shows; its attributes are read and set through that
// file alone, so that nothing planted there is ever changed.
void OpenTemporary(JobState& state) {
  Disk& disk = TheDisk();
  const int openError = disk.OpenOwnFile(kTemporaryName, &state.destination);
  if (openError == 0) {
    state.destinationAttributes = disk.ReadAttributesOf(state.destination);
    disk.SetAttributesOf(state.destination, kArchive);
    AskAboutExistingDestination();
  } else if (int error = disk.CreatePrivate(kTemporaryName, &state.destination)) {
    // The name is taken by something that is not the user's own file.
    FailWith(Error::kDestinationOpen, kTemporaryName,
             SystemErrorText(error == EEXIST ? openError : error));
  }
}

void OpenNamedDestination(JobState& state) {
  Disk& disk = TheDisk();
  state.destinationAttributes = disk.ReadAttributes(TheJob.DESTINO, Links::kFollow);
  // Writing into the source itself: the file is made writable for the job
  // alone, and gets its permissions back however the program ends.
  state.inPlace = disk.Identify(TheJob.ORIGEN).SameFileAs(disk.Identify(TheJob.DESTINO));
  if (state.inPlace) disk.GuardAttributes(TheJob.DESTINO, Links::kFollow);
  disk.SetAttributes(TheJob.DESTINO, kArchive, Links::kFollow);
  // Never read: a pipe as destination must not have the program as a reader.
  if (disk.Open(TheJob.DESTINO, OpenMode::kWriteOnly, Links::kFollow, &state.destination) != 0) {
    if (int error = disk.Create(TheJob.DESTINO, Links::kFollow, &state.destination)) {
      FailWith(Error::kDestinationOpen, TheJob.DESTINO, SystemErrorText(error));
    }
  } else {
    AskAboutExistingDestination();
  }
}

void PrepareDestination(JobState& state) {
  Disk& disk = TheDisk();
  if (state.replaceThroughTemporary) OpenTemporary(state);
  else OpenNamedDestination(state);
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
  WriteCentered(Catalogue.Text(Interface::kCopyingStatus));
  SetTextColor(kNormalColor);
}

// kDestinationClose: the destination could not be cut, flushed or closed.
[[noreturn]] void FailOnDestination(int error) {
  FailWith(Error::kDestinationClose, TheJob.DESTINO, SystemErrorText(error));
}

void CloseSource(const JobState& state) {
  Disk& disk = TheDisk();
  if (int error = disk.Close(state.source)) {
    FailWith(Error::kSourceClose, TheJob.ORIGEN, SystemErrorText(error));
  }
  if (state.inPlace) disk.RestoreGuardedAttributes();
}

// Cut after the piece and closed; a piece that is to replace the source is
// on the medium by then.
void CloseDestination(const JobState& state) {
  Disk& disk = TheDisk();
  if (int error = disk.Truncate(state.destination)) FailOnDestination(error);
  if (state.replaceThroughTemporary) {
    // Whoever could reach the source reaches the piece that takes its
    // place, and nobody else; set after the cut, which would clear a
    // set-user bit.
    disk.CopyPermissions(TheJob.ORIGEN, state.destination);
    // The piece must be on the medium before it takes the source's place.
    if (int error = disk.Sync(state.destination)) FailOnDestination(error);
  } else {
    // A Ctrl-Break until now ends the run before the piece is in place.
    ActOnBreak();
  }
  if (int error = disk.Close(state.destination)) FailOnDestination(error);
}

void PutPieceInPlaceOfSource() {
  ActOnBreak();
  // One step: at no moment is there neither the source nor the piece.
  if (int error = TheDisk().Rename(kTemporaryName, TheJob.ORIGEN)) {
    FailWith(Error::kTemporaryFile, kTemporaryName,
             "cannot be renamed to " + TheJob.ORIGEN + ": " + SystemErrorText(error));
  }
}

// A replaced source, and a destination appended to, keep their attributes
// and time.
void GiveBackAttributes(const JobState& state) {
  Disk& disk = TheDisk();
  if (state.replaceThroughTemporary) {
    disk.SetAttributes(TheJob.ORIGEN, state.sourceAttributes, Links::kFollow);
    disk.SetTime(TheJob.ORIGEN, state.sourceTime);
    TheJob.DESTINO = TheJob.ORIGEN;
  }
  if (TheJob.appendToDestination) {
    disk.SetTime(TheJob.DESTINO, state.destinationTime);
    disk.SetAttributes(TheJob.DESTINO, state.destinationAttributes, Links::kFollow);
  }
}

void Finish(const JobState& state) {
  CloseSource(state);
  CloseDestination(state);
  if (state.replaceThroughTemporary) PutPieceInPlaceOfSource();
  // The piece is in place: the run ends as completed, Ctrl-Break or not.
  HoldBackBreaks(true);
  GiveBackAttributes(state);
}

void ShowCompletion() {
  ShowTitle();
  SetTextColor(kReportColor);
  WriteText(Catalogue.Text(Interface::kCopiedReport));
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
  EndProgram(kExitCompleted);
}
