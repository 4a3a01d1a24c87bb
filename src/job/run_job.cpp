#include "job/run_job.h"

#include <cerrno>
#include <string>

#include "job/block_moves.h"
#include "job/copy_piece.h"
#include "job/job.h"
#include "messages/catalogue.h"
#include "messages/screen_reports.h"
#include "platform/break_flag.h"
#include "platform/calls_taking_breaks.h"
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
  // The destination takes appends only, and refuses its time and mode.
  bool appendsOnly = false;
  // A second handle on the destination, open once the first is closed: the
  // file's name, attributes and time are given to this very file alone.
  FileHandle kept = -1;
  // A line for standard error that a completed job ends with.
  std::string notice;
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
  state.inPlace = !state.replaceThroughTemporary &&
                  disk.Identify(TheJob.ORIGEN).SameFileAs(disk.Identify(TheJob.DESTINO));
  // Only a job that writes into its source opens it for writing, and
  // reading alone will do where writing is refused: nothing is written
  // through the source's own handle.
  const OpenMode mode = state.inPlace ? OpenMode::kReadWriteOrReadOnly : OpenMode::kReadOnly;
  if (int error = TakingBreaks(
          [&] { return disk.Open(TheJob.ORIGEN, mode, Links::kFollow, &state.source); })) {
    FailWith(Error::kSourceOpen, TheJob.ORIGEN, SystemErrorText(error));
  }
  state.sourceTime = disk.ReadTime(state.source);
}

// The reason for kPieceOutsideSource: the bytes the piece needs against those the source holds.
std::string PieceOutsideSource(int64_t size) {
  // In 64 bits: the start and the count together may pass 32.
  const int64_t asked = TheJob.CUANTO;
  int64_t needed = TheJob.POS_ORIGEN + (asked < 0 ? -asked : asked);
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
  TheJob.pieceLength = count;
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

[[noreturn]] void FailOnTemporary(std::string_view reason) {
  FailWith(Error::kDestinationOpen, kTemporaryName, reason);
}

// The leftover's bytes at the start of the new temporary file: a
// Ctrl-Break meanwhile acts only once they are all there.
void CopyLeftover(FileHandle leftover, FileHandle file) {
  Disk& disk = TheDisk();
  HoldBackBreaks(true);
  std::string buffer(BlockSize, '\0');
  if (int error = disk.Seek(leftover, 0)) {
    FailAtRunTime(error, FailedOperation::kRead, kTemporaryName);
  }
  for (;;) {
    size_t got, put;
    if (int error = ReadTakingBreaks(disk, leftover, buffer.data(), buffer.size(), &got)) {
      FailAtRunTime(error, FailedOperation::kRead, kTemporaryName);
    }
    if (got == 0) break;
    if (int error = WriteTakingBreaks(disk, file, buffer.data(), got, &put)) {
      FailAtRunTime(error, FailedOperation::kWrite, kTemporaryName);
    }
    if (put < got) FailAtRunTime(0, FailedOperation::kWrite, kTemporaryName);
  }
  HoldBackBreaks(false);
}

// The piece goes into a file made for this job alone, never into one that
// was there before: someone may hold that one open, and a descriptor keeps
// reading whatever its mode becomes. A leftover is used only when it is the
// user's own, as the open file shows; only its bytes are taken over.
void OpenTemporary(JobState& state) {
  Disk& disk = TheDisk();
  // Whoever may move files in the folder could put a file of his own in the
  // piece's place, and the source would become his.
  if (disk.CurrentFolderWriters() == FolderWriters::kOthers) {
    FailOnTemporary(
        "other users may write the current folder, which is not sticky; run the job from a "
        "folder of your own on the source's file system");
  }
  FileHandle leftover = -1;
  const int openError = disk.OpenOwnFile(kTemporaryName, &leftover);
  if (openError == 0) {
    state.destinationAttributes = disk.ReadAttributesOf(leftover);
    state.destinationTime = disk.ReadTime(leftover);
    (void)disk.SetAttributesOf(leftover, kArchive);
    AskAboutExistingDestination();
    if (!disk.NameIsFile(kTemporaryName, leftover)) FailOnTemporary(SystemErrorText(EEXIST));
    if (int error = disk.RemoveOpen(leftover, kTemporaryName)) {
      FailOnTemporary(SystemErrorText(error));
    }
  }
  if (int error =
          TakingBreaks([&] { return disk.CreatePrivate(kTemporaryName, &state.destination); })) {
    // The name is taken by something that is not the user's own file.
    FailOnTemporary(SystemErrorText(error == EEXIST && openError != 0 ? openError : error));
  }
  if (leftover < 0) {
    state.destinationTime = disk.ReadTime(state.destination);
    return;
  }
  (void)disk.SetAttributesOf(state.destination, kArchive);
  if (TheJob.appendToDestination) CopyLeftover(leftover, state.destination);
  disk.Close(leftover);  // only read: nothing of it is lost
}

void OpenNamedDestination(JobState& state) {
  Disk& disk = TheDisk();
  state.destinationAttributes = disk.ReadAttributes(TheJob.DESTINO, Links::kFollow);
  // Writing into the source itself: the file is made writable for the job
  // alone, and gets its permissions back however the program ends.
  if (state.inPlace) disk.GuardAttributes(TheJob.DESTINO, Links::kFollow);
  disk.SetAttributes(TheJob.DESTINO, kArchive, Links::kFollow);
  // Never read: a pipe as destination must not have the program as a reader.
  int error = TakingBreaks([&] {
    return disk.Open(TheJob.DESTINO, OpenMode::kWriteOnly, Links::kFollow, &state.destination);
  });
  // An append-only file refuses every other opening for writing.
  if (error == EPERM && TakingBreaks([&] {
                          return disk.OpenForAppending(TheJob.DESTINO, &state.destination);
                        }) == 0) {
    state.appendsOnly = true;
    error = 0;
  }
  if (error != 0) {
    if (int createError = TakingBreaks(
            [&] { return disk.Create(TheJob.DESTINO, Links::kFollow, &state.destination); })) {
      FailWith(Error::kDestinationOpen, TheJob.DESTINO, SystemErrorText(createError));
    }
  } else {
    AskAboutExistingDestination();
    // Nothing of it may be written over, as the system will refuse to.
    if (state.appendsOnly && !TheJob.appendToDestination) {
      FailWith(Error::kDestinationOpen, TheJob.DESTINO, SystemErrorText(EPERM));
    }
  }
  state.destinationTime = disk.ReadTime(state.destination);
}

void PrepareDestination(JobState& state) {
  Disk& disk = TheDisk();
  if (state.replaceThroughTemporary) OpenTemporary(state);
  else OpenNamedDestination(state);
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

// Cut after the piece (an appended-to file only grows: nothing is cut) and
// closed; a piece that is to replace the source is on the medium by then.
void CloseDestination(JobState& state) {
  Disk& disk = TheDisk();
  if (!TheJob.appendToDestination) {
    if (int error = disk.Truncate(state.destination)) FailOnDestination(error);
  }
  if (state.replaceThroughTemporary) {
    // The piece must be on the medium before it takes the source's place.
    if (int error = disk.Sync(state.destination)) FailOnDestination(error);
  } else {
    // A Ctrl-Break until now ends the run before the piece is in place.
    ActOnBreak();
  }
  if (int error = disk.Duplicate(state.destination, &state.kept)) FailOnDestination(error);
  if (int error = disk.Close(state.destination)) FailOnDestination(error);
}

[[noreturn]] void FailToReplace(const std::string& name, std::string_view reason) {
  FailWith(Error::kTemporaryFile, name, reason);
}

void PutPieceInPlaceOfSource(const JobState& state) {
  Disk& disk = TheDisk();
  ActOnBreak();
  // Where others of the group may write the folder, one of them may have
  // put another file under the name meanwhile: it never replaces the source.
  if (!disk.NameIsFile(kTemporaryName, state.kept)) {
    FailToReplace(kTemporaryName, "is no longer the file this job wrote; the source is as it was");
  }
  // Whoever could reach the source reaches the piece that takes its place,
  // and nobody else; given once nothing but the rename can fail, after the
  // cut, which would clear a set-user bit.
  disk.CopyPermissions(TheJob.ORIGEN, state.kept);
  // One step: at no moment is there neither the source nor the piece.
  if (int error = disk.RenameOpen(state.kept, kTemporaryName, TheJob.ORIGEN)) {
    // What is left under the temporary name is the user's alone again.
    disk.MakePrivate(state.kept);
    FailToReplace(kTemporaryName,
                  "cannot be renamed to " + TheJob.ORIGEN + ": " + SystemErrorText(error));
  }
  if (!disk.NameIsFile(TheJob.ORIGEN, state.kept)) {
    // The piece, wherever the other moved it, is the user's alone again.
    disk.MakePrivate(state.kept);
    FailToReplace(TheJob.ORIGEN, "is not the file this job wrote: another took its place");
  }
}

// A replaced source, and a destination appended to, keep their attributes
// and time, given through the job's own handle alone.
void GiveBackAttributes(JobState& state) {
  Disk& disk = TheDisk();
  if (state.replaceThroughTemporary) {
    (void)disk.SetAttributesOf(state.kept, state.sourceAttributes);
    (void)disk.SetTimeOf(state.kept, state.sourceTime);
    TheJob.DESTINO = TheJob.ORIGEN;
  }
  if (TheJob.appendToDestination) {
    const int timeError = disk.SetTimeOf(state.kept, state.destinationTime);
    const int attributesError = disk.SetAttributesOf(state.kept, state.destinationAttributes);
    // The piece is there all the same; what the system refuses an
    // append-only file is told.
    if (state.appendsOnly && (timeError || attributesError)) {
      state.notice = DiagnosticLine(TheJob.DESTINO,
                                    std::string("appended, but its ") +
                                        (timeError && attributesError ? "time stamp and attributes"
                                         : timeError                  ? "time stamp"
                                                                      : "attributes") +
                                        " could not be set back: " +
                                        SystemErrorText(timeError ? timeError : attributesError));
    }
  }
  disk.Close(state.kept);  // only attributes went through it
}

void Finish(JobState& state) {
  CloseSource(state);
  CloseDestination(state);
  if (state.replaceThroughTemporary) PutPieceInPlaceOfSource(state);
  // The piece is in place: the run ends as completed, Ctrl-Break or not.
  HoldBackBreaks(true);
  GiveBackAttributes(state);
}

void ShowCompletion() {
  ShowTitle();
  SetTextColor(kReportColor);
  WriteText(Catalogue.Text(Interface::kCopiedReport));
  WriteText(std::to_string(TheJob.pieceLength));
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
  CopyPiece(state.source, state.destination, TheJob.POS_ORIGEN, TheJob.pieceLength,
            TheJob.BYTE_CODIF);
  Finish(state);
  ShowCompletion();
  EndProgram(kExitCompleted, state.notice);
}
