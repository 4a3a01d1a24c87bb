#include "job/run_job.h"

#include <cerrno>
#include <string>

#include "job/block_moves.h"
#include "job/copy_piece.h"
#include "job/job.h"
#include "job/written_file.h"
#include "messages/catalogue.h"
#include "messages/screen_reports.h"
#include "platform/break_flag.h"
#include "platform/calls_taking_breaks.h"
#include "platform/console.h"
#include "platform/disk.h"
#include "platform/key_codes.h"
#include "platform/own_program.h"
#include "platform/program_end.h"
#include "platform/shell_quote.h"

namespace {

constexpr uint8_t kStatusColor = 143;

// What the job found before it changed anything, and how it goes on.
struct JobState {
  // Each name is looked up once: the folders the files lie in stay open,
  // and what is done by name later is done relative to them.
  Place sourcePlace;
  Place destinationPlace;
  Place temporaryPlace;
  FileHandle source = -1;
  // The destination's file as found before it is opened (-1: none there).
  FileHandle destinationFound = -1;
  int destinationFindError = 0;
  FileHandle destination = -1;
  // A second handle on the source, open until the piece has its name: the
  // piece's permissions come from this very file, whatever holds its name.
  FileHandle sourceKept = -1;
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
}

// Whether the destination is the source itself: one name given twice (the
// name looked up once, for both), or another name found to lead to the
// source's file. The destination is found without being opened, so that
// a pipe gets no reader and a device does not act.
void FindDestination(JobState& state) {
  Disk& disk = TheDisk();
  if (TheJob.ORIGEN == TheJob.DESTINO) {
    state.destinationPlace = state.sourcePlace;
    state.inPlace = true;
    return;
  }
  state.destinationFindError = disk.FindPlace(TheJob.DESTINO, &state.destinationPlace);
  if (state.destinationFindError == 0) {
    state.destinationFindError = disk.FindAt(state.destinationPlace, &state.destinationFound);
  }
  if (state.destinationFindError != 0) return;
  state.inPlace = disk.IdentityOf(state.destinationFound).SameFileAs(disk.IdentityOf(state.source));
}

void PrepareSource(JobState& state) {
  Disk& disk = TheDisk();
  // Reading alone: nothing is written through the source's own handle, not
  // even in place, where the destination is a second open file of its own.
  int error = disk.FindPlace(TheJob.ORIGEN, &state.sourcePlace);
  if (error == 0) {
    error = TakingBreaks(
        [&] { return disk.OpenAt(state.sourcePlace, OpenMode::kReadOnly, &state.source); });
  }
  if (error != 0) FailWith(Error::kSourceOpen, TheJob.ORIGEN, SystemErrorText(error));
  // Read from the open file, never changed: reading needs no write permission.
  state.sourceAttributes = disk.ReadAttributesOf(state.source);
  state.sourceTime = disk.ReadTime(state.source);
  if (!state.replaceThroughTemporary) FindDestination(state);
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

// The folder a path names a file in, as the user would name it.
std::string FolderOf(const std::string& path) {
  const size_t end = path.find_last_of(PathSeparators());
  if (end == std::string::npos) return ".";
  return path.substr(0, end == 0 ? 1 : end);
}

// Whoever may move files in a folder the replacing road relies on could
// put a file of his own under a name there: the source would become his,
// or the piece his to read. A folder only the group may write is used,
// with the piece checked before and after it takes the source's name.
void RefuseFolderOfOthers(FileHandle folder, const std::string& name, std::string_view role) {
  const FolderJudgement judgement = TheDisk().JudgeFolder(folder);
  if (judgement.writers != FolderWriters::kOthers) return;
  FailWith(Error::kDestinationOpen, name,
           std::string(role) + ": " + judgement.reason +
               "; replace the source from a folder of your own, with the source in a folder "
               "of your own");
}

// What stands under the temporary name that the job will not use, and what
// to do about it.
std::string TakenTemporaryName(const Place& place) {
  const PlaceFacts facts = TheDisk().Examine(place);
  using Kind = PlaceFacts::Kind;
  const std::string kind = facts.kind == Kind::kLink     ? "a symbolic link"
                           : facts.kind == Kind::kFolder ? "a folder"
                           : facts.kind == Kind::kPipe   ? "a FIFO"
                           : facts.kind == Kind::kDevice ? "a device"
                           : facts.kind == Kind::kOther  ? "no regular file"
                           : facts.names > 1             ? "a file with a second name"
                                                         : "a file";
  return "is " + kind + " owned by " + facts.owner +
         "; only a file of the user's own that a job left there is taken over: remove it, or "
         "replace the source from another folder";
}

// The temporary name must not name the source itself: the piece would
// overwrite the bytes it is read from, and the rename would lose both.
void RefuseSourceAsTemporary(const JobState& state) {
  Disk& disk = TheDisk();
  bool same = TheJob.ORIGEN == kTemporaryName;
  FileHandle found;
  if (!same && disk.FindAt(state.temporaryPlace, &found) == 0) {
    same = disk.IdentityOf(found).SameFileAs(disk.IdentityOf(state.source));
    disk.Close(found);
  }
  if (same) {
    FailWith(Error::kTemporaryFile, TheJob.ORIGEN, "the source is the temporary file itself");
  }
}

// The piece goes into a file made for this job alone, never into one that
// was there before: someone may hold that one open, and a descriptor keeps
// reading whatever its mode becomes. A leftover is used only when it is the
// user's own, as the open file shows; only its bytes are taken over.
void OpenTemporary(JobState& state) {
  Disk& disk = TheDisk();
  if (int error = disk.FindPlace(kTemporaryName, &state.temporaryPlace)) {
    FailOnTemporary(SystemErrorText(error));
  }
  RefuseSourceAsTemporary(state);
  RefuseFolderOfOthers(state.temporaryPlace.folder, ".",
                       "the current folder, where " + std::string(kTemporaryName) + " is made");
  RefuseFolderOfOthers(state.sourcePlace.folder, FolderOf(TheJob.ORIGEN),
                       "the source's folder, where the piece takes the source's name");
  FileHandle leftover = -1;
  const int openError = disk.OpenOwnFile(state.temporaryPlace, &leftover);
  if (openError == 0) {
    state.destinationAttributes = disk.ReadAttributesOf(leftover);
    state.destinationTime = disk.ReadTime(leftover);
    (void)disk.SetAttributesOf(leftover, kArchive);
    AskAboutExistingDestination();
    if (!disk.NameIsFile(state.temporaryPlace, leftover)) FailOnTemporary(SystemErrorText(EEXIST));
    if (int error = disk.RemoveOpen(leftover, state.temporaryPlace)) {
      FailOnTemporary(SystemErrorText(error));
    }
  }
  if (int error = TakingBreaks(
          [&] { return disk.CreatePrivate(state.temporaryPlace, &state.destination); })) {
    // The name is taken by something that is not the user's own file.
    if (error == EEXIST && openError != 0 && openError != ENOENT) {
      FailOnTemporary(TakenTemporaryName(state.temporaryPlace));
    }
    FailOnTemporary(SystemErrorText(error));
  }
  if (leftover < 0) {
    state.destinationTime = disk.ReadTime(state.destination);
    return;
  }
  (void)disk.SetAttributesOf(state.destination, kArchive);
  if (TheJob.appendToDestination) CopyLeftover(leftover, state.destination);
  disk.Close(leftover);  // only read: nothing of it is lost
}

// The file the job holds, found at `place`, opened again for writing. An
// append-only file refuses every other opening for writing.
int OpenForWriting(JobState& state, FileHandle held, const Place& place) {
  Disk& disk = TheDisk();
  int error = TakingBreaks(
      [&] { return disk.Reopen(held, place, OpenMode::kWriteOnly, &state.destination); });
  if (error == EPERM && TakingBreaks([&] {
                          return disk.Reopen(held, place, OpenMode::kAppending, &state.destination);
                        }) == 0) {
    state.appendsOnly = true;
    error = 0;
  }
  return error;
}

void AskAboutOpenDestination(const JobState& state) {
  AskAboutExistingDestination();
  // Nothing of it may be written over, as the system will refuse to.
  if (state.appendsOnly && !TheJob.appendToDestination) {
    FailWith(Error::kDestinationOpen, TheJob.DESTINO, SystemErrorText(EPERM));
  }
}

// Writing into the source itself, through a second open file of its own
// with a position of its own: the file is made writable for the job alone,
// through the source's handle, and gets its permissions back however the
// program ends.
void OpenSourceAgain(JobState& state) {
  Disk& disk = TheDisk();
  state.destinationAttributes = disk.ReadAttributesOf(state.source);
  disk.GuardAttributesOf(state.source);
  (void)disk.SetAttributesOf(state.source, kArchive);
  // Its second name was looked at only to tell the file it leads to.
  if (state.destinationFound >= 0) disk.Close(state.destinationFound);
  if (int error = OpenForWriting(state, state.source, state.sourcePlace)) {
    FailWith(Error::kDestinationOpen, TheJob.DESTINO, SystemErrorText(error));
  }
  AskAboutOpenDestination(state);
  state.destinationTime = disk.ReadTime(state.destination);
}

void OpenNamedDestination(JobState& state) {
  Disk& disk = TheDisk();
  int error = state.destinationFindError;
  // No folder to make it in: nothing can be opened or created.
  if (state.destinationPlace.folder < 0) {
    FailWith(Error::kDestinationOpen, TheJob.DESTINO, SystemErrorText(error));
  }
  if (error == 0) {
    state.destinationAttributes = disk.ReadAttributesOf(state.destinationFound);
    (void)disk.SetAttributesOf(state.destinationFound, kArchive);
    // Never read: a pipe as destination must not have the program as a reader.
    error = OpenForWriting(state, state.destinationFound, state.destinationPlace);
    disk.Close(state.destinationFound);
    if (error == 0) {
      AskAboutOpenDestination(state);
      state.destinationTime = disk.ReadTime(state.destination);
      return;
    }
  }
  // Another user's link, or a file changed under its name, is never written.
  if (error == kNotTheSameFile || error == kLinkOfAnotherUser) {
    FailWith(Error::kDestinationOpen, TheJob.DESTINO, SystemErrorText(error));
  }
  if (int createError =
          TakingBreaks([&] { return disk.CreateAt(state.destinationPlace, &state.destination); })) {
    FailWith(Error::kDestinationOpen, TheJob.DESTINO, SystemErrorText(createError));
  }
  state.destinationTime = disk.ReadTime(state.destination);
}

void PrepareDestination(JobState& state) {
  Disk& disk = TheDisk();
  if (state.replaceThroughTemporary) OpenTemporary(state);
  else if (state.inPlace) OpenSourceAgain(state);
  else OpenNamedDestination(state);
  int64_t pieceFrom = 0;
  if (TheJob.appendToDestination) {
    int error = disk.Size(state.destination, &pieceFrom);
    if (!error) error = disk.Seek(state.destination, pieceFrom);
    if (error) FailAtRunTime(error, FailedOperation::kWrite, TheJob.DESTINO);
  }
  NoteWrittenFile(state.destination, TheJob.DESTINO, pieceFrom, TheJob.appendToDestination);
  // The piece goes where the final screen would: the screen goes elsewhere.
  if (disk.IsStandardOutput(state.destination)) SendFinalScreenToStandardError();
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

void CloseSource(JobState& state) {
  Disk& disk = TheDisk();
  if (state.replaceThroughTemporary) {
    if (int error = disk.Duplicate(state.source, &state.sourceKept)) {
      FailWith(Error::kSourceClose, TheJob.ORIGEN, SystemErrorText(error));
    }
  }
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
  NoteWrittenFileClosing();
  if (int error = disk.Close(state.destination)) FailOnDestination(error);
}

[[noreturn]] void FailToReplace(const std::string& name, std::string_view reason) {
  FailWith(Error::kTemporaryFile, name, reason);
}

// A destination appended to keeps its attributes and time, given through
// the job's own handle alone.
void KeepAppendedTimeAndAttributes(JobState& state) {
  if (!TheJob.appendToDestination) return;
  Disk& disk = TheDisk();
  const int timeError = disk.SetTimeOf(state.kept, state.destinationTime);
  const int attributesError = disk.SetAttributesOf(state.kept, state.destinationAttributes);
  // The piece is there all the same; what the system refuses an
  // append-only file is told.
  if (state.appendsOnly && (timeError || attributesError)) {
    state.notice = DiagnosticLine(
        TheJob.DESTINO,
        std::string("appended, but its ") +
            (timeError && attributesError ? "time stamp and attributes"
             : timeError                  ? "time stamp"
                                          : "attributes") +
            " could not be set back: " + SystemErrorText(timeError ? timeError : attributesError));
  }
}

// Whoever could reach the source reaches the piece that takes its place,
// and nobody else: the source's own file tells, whatever holds its name
// now. Given after the cut, which would clear a set-user bit, and before
// the last look at the temporary name, so that between that look and the
// rename the job does nothing that another could see and act on.
void GivePieceTheSourcesPermissions(JobState& state) {
  Disk& disk = TheDisk();
  disk.CopyPermissions(state.sourceKept, state.kept);
  (void)disk.SetAttributesOf(state.kept, state.sourceAttributes);
  (void)disk.SetTimeOf(state.kept, state.sourceTime);
  // A leftover appended to: the file that replaces the source is that one.
  KeepAppendedTimeAndAttributes(state);
}

// Where the source lies in another folder than the temporary file, the
// piece is given a second name there by its handle, and its first name
// goes: from then on whoever may write the current folder can neither put
// another file in the piece's place nor keep a name of it. The place the
// piece then takes the source's name from; the temporary name itself where
// the system cannot do so, or the name is taken there.
// Whether the place's name, not followed, leads to the piece (one of its
// names, perhaps).
bool NameLeadsToPiece(const JobState& state, const Place& place) {
  Disk& disk = TheDisk();
  return disk.Examine(place).identity.SameFileAs(disk.IdentityOf(state.kept));
}

Place NameBesideSource(const JobState& state) {
  Disk& disk = TheDisk();
  Place beside{state.sourcePlace.folder, kTemporaryName};
  if (disk.IdentityOf(state.temporaryPlace.folder)
          .SameFileAs(disk.IdentityOf(state.sourcePlace.folder)) ||
      disk.LinkOpen(state.kept, beside) != 0) {
    return state.temporaryPlace;
  }
  if (NameLeadsToPiece(state, state.temporaryPlace)) {
    (void)disk.RemoveOpen(state.kept, state.temporaryPlace);
  }
  if (!disk.NameIsFile(beside, state.kept)) {
    // Another moved the temporary name away and holds it: no file of his
    // takes the source's place, and the piece stays private where it is.
    if (NameLeadsToPiece(state, beside)) (void)disk.RemoveOpen(state.kept, beside);
    FailToReplace(kTemporaryName,
                  "was moved away by another user before the piece took the source's name; the "
                  "source is as it was");
  }
  return beside;
}

void PutPieceInPlaceOfSource(JobState& state) {
  Disk& disk = TheDisk();
  ActOnBreak();
  // From here the piece takes the source's place or the run fails: a
  // Ctrl-Break waits, and the piece in place ends the run as completed.
  HoldBackBreaks(true);
  // Where others of the group may write the folder, one of them may have
  // put another file under the name meanwhile: it never replaces the source.
  if (!disk.NameIsFile(state.temporaryPlace, state.kept)) {
    FailToReplace(kTemporaryName, "is no longer the file this job wrote; the source is as it was");
  }
  const Place from = NameBesideSource(state);
  GivePieceTheSourcesPermissions(state);
  const Place& source = state.sourcePlace;
  // The last look before the rename: between the two the job does nothing.
  if (!disk.NameIsFile(from, state.kept)) {
    disk.MakePrivate(state.kept);
    FailToReplace(kTemporaryName, "is no longer the file this job wrote; the source is as it was");
  }
  // One step: at no moment is there neither the source nor the piece.
  if (int error = disk.RenameOpen(state.kept, from, source, &state.sourceKept)) {
    // What is left under the temporary name is the user's alone again.
    disk.MakePrivate(state.kept);
    FailToReplace(kTemporaryName, "cannot be renamed to " + ShellQuoted(TheJob.ORIGEN) + ": " +
                                      SystemErrorText(error));
  }
  if (!disk.NameIsFile(source, state.kept)) {
    // The piece, wherever the other moved it, is the user's alone again.
    disk.MakePrivate(state.kept);
    FailToReplace(TheJob.ORIGEN, "is not the file this job wrote: another took its place");
  }
  if (state.sourceKept >= 0) disk.Close(state.sourceKept);
  TheJob.DESTINO = TheJob.ORIGEN;
}

void GiveBackAttributes(JobState& state) {
  if (!state.replaceThroughTemporary) KeepAppendedTimeAndAttributes(state);
  TheDisk().Close(state.kept);  // only attributes went through it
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
  CopyPiece({.source = state.source,
             .destination = state.destination,
             .start = TheJob.POS_ORIGEN,
             .count = TheJob.pieceLength,
             .xorByte = CodingOf(TheJob.BYTE_CODIF),
             .sourceName = TheJob.ORIGEN,
             .destinationName = TheJob.DESTINO});
  Finish(state);
  ShowCompletion();
  EndProgram(kExitCompleted, state.notice);
}
