#include "job/replacing_road.h"

#include <cerrno>
#include <string>
#include <string_view>

#include "job/block_moves.h"
#include "job/job.h"
#include "job/job_questions.h"
#include "messages/screen_reports.h"
#include "platform/break_flag.h"
#include "platform/calls_taking_breaks.h"
#include "platform/console.h"
#include "platform/own_program.h"
#include "platform/program_end.h"
#include "platform/shell_quote.h"

namespace {

[[noreturn]] void FailOnTemporary(std::string_view reason) {
  FailWith(Error::kDestinationOpen, kTemporaryName, reason);
}

[[noreturn]] void FailToReplace(const std::string& name, std::string_view reason) {
  FailWith(Error::kTemporaryFile, name, reason);
}

// ---- Before the temporary file is made ----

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

// The temporary name must not name the source itself: the piece would
// overwrite the bytes it is read from, and the rename would lose both.
void RefuseSourceAsTemporary(const RunState& run) {
  Disk& disk = TheDisk();
  bool same = TheJob.ORIGEN == kTemporaryName;
  FileHandle found;
  if (!same && disk.FindAt(run.temporaryPlace, &found) == 0) {
    same = disk.IdentityOf(found).SameFileAs(disk.IdentityOf(run.source));
    disk.Close(found);
  }
  if (same) {
    FailWith(Error::kTemporaryFile, TheJob.ORIGEN, "the source is the temporary file itself");
  }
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

// ---- The temporary file ----

// The leftover, the user's own as its open file shows, is asked about as an
// existing destination would be, and its name goes: its bytes alone are
// taken over.
void GiveUpLeftoversName(RunState& run, FileHandle leftover) {
  Disk& disk = TheDisk();
  run.destinationAttributes = disk.ReadAttributesOf(leftover);
  run.destinationTime = disk.ReadTime(leftover);
  (void)disk.SetAttributesOf(leftover, kArchive);
  AskAboutExistingDestination(run);
  if (!disk.NameIsFile(run.temporaryPlace, leftover)) FailOnTemporary(SystemErrorText(EEXIST));
  if (int error = disk.RemoveOpen(leftover, run.temporaryPlace)) {
    FailOnTemporary(SystemErrorText(error));
  }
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

// A new file of the user's alone; `openError` tells what the leftover's
// opening found under the name.
void CreateTemporary(RunState& run, int openError) {
  Disk& disk = TheDisk();
  const int error =
      TakingBreaks([&] { return disk.CreatePrivate(run.temporaryPlace, &run.destination); });
  if (error == 0) return;
  // The name is taken by something that is not the user's own file.
  if (error == EEXIST && openError != 0 && openError != ENOENT) {
    FailOnTemporary(TakenTemporaryName(run.temporaryPlace));
  }
  FailOnTemporary(SystemErrorText(error));
}

// ---- The piece takes the source's place ----

// Whoever could reach the source reaches the piece that takes its place,
// and nobody else: the source's own file tells, whatever holds its name
// now. Given after the cut, which would clear a set-user bit, and before
// the last look at the temporary name, so that between that look and the
// rename the job does nothing that another could see and act on.
void GivePieceTheSourcesPermissions(const RunState& run) {
  Disk& disk = TheDisk();
  disk.CopyPermissions(run.sourceKept, run.kept);
  (void)disk.SetAttributesOf(run.kept, run.sourceAttributes);
  (void)disk.SetTimeOf(run.kept, run.sourceTime);
  // A leftover appended to is the file that replaces the source: it keeps
  // its own time and attributes.
  if (!run.appending) return;
  (void)disk.SetTimeOf(run.kept, run.destinationTime);
  (void)disk.SetAttributesOf(run.kept, run.destinationAttributes);
}

// Whether the place's name, not followed, leads to the piece (one of its
// names, perhaps).
bool NameLeadsToPiece(const RunState& run, const Place& place) {
  Disk& disk = TheDisk();
  return disk.Examine(place).identity.SameFileAs(disk.IdentityOf(run.kept));
}

// Where the source lies in another folder than the temporary file, the
// piece is given a second name there by its handle, and its first name
// goes: from then on whoever may write the current folder can neither put
// another file in the piece's place nor keep a name of it. The place the
// piece then takes the source's name from; the temporary name itself where
// the system cannot do so, or the name is taken there.
Place NameBesideSource(const RunState& run) {
  Disk& disk = TheDisk();
  Place beside{run.sourcePlace.folder, kTemporaryName};
  if (disk.IdentityOf(run.temporaryPlace.folder)
          .SameFileAs(disk.IdentityOf(run.sourcePlace.folder)) ||
      disk.LinkOpen(run.kept, beside) != 0) {
    return run.temporaryPlace;
  }
  if (NameLeadsToPiece(run, run.temporaryPlace))
    (void)disk.RemoveOpen(run.kept, run.temporaryPlace);
  if (!disk.NameIsFile(beside, run.kept)) {
    // Another moved the temporary name away and holds it: no file of his
    // takes the source's place, and the piece stays private where it is.
    if (NameLeadsToPiece(run, beside)) (void)disk.RemoveOpen(run.kept, beside);
    FailToReplace(kTemporaryName,
                  "was moved away by another user before the piece took the source's name; the "
                  "source is as it was");
  }
  return beside;
}

// One step: at no moment is there neither the source nor the piece.
void RenamePieceToSource(RunState& run, const Place& from) {
  Disk& disk = TheDisk();
  const Place& source = run.sourcePlace;
  if (int error = disk.RenameOpen(run.kept, from, source, &run.sourceKept)) {
    // What is left under the temporary name is the user's alone again.
    disk.MakePrivate(run.kept);
    FailToReplace(kTemporaryName, "cannot be renamed to " + ShellQuoted(TheJob.ORIGEN) + ": " +
                                      SystemErrorText(error));
  }
  if (!disk.NameIsFile(source, run.kept)) {
    // The piece, wherever the other moved it, is the user's alone again.
    disk.MakePrivate(run.kept);
    FailToReplace(TheJob.ORIGEN, "is not the file this job wrote: another took its place");
  }
}

}  // namespace

void ChooseReplacingRoad(RunState& run) {
  if (TheJob.ORIGEN != TheJob.DESTINO || TheJob.replaceSourceSilently) return;
  ConfirmReplacingTheSource();
  run.road = Road::kThroughTemporary;
  run.destinationName = kTemporaryName;
}

// The piece goes into a file made for this job alone, never into one that
// was there before: someone may hold that one open, and a descriptor keeps
// reading whatever its mode becomes.
void OpenTemporary(RunState& run) {
  Disk& disk = TheDisk();
  if (int error = disk.FindPlace(kTemporaryName, &run.temporaryPlace)) {
    FailOnTemporary(SystemErrorText(error));
  }
  RefuseSourceAsTemporary(run);
  RefuseFolderOfOthers(run.temporaryPlace.folder, ".",
                       "the current folder, where " + std::string(kTemporaryName) + " is made");
  RefuseFolderOfOthers(run.sourcePlace.folder, FolderOf(TheJob.ORIGEN),
                       "the source's folder, where the piece takes the source's name");
  FileHandle leftover = -1;
  const int openError = disk.OpenOwnFile(run.temporaryPlace, &leftover);
  if (openError == 0) GiveUpLeftoversName(run, leftover);
  CreateTemporary(run, openError);
  if (leftover < 0) {
    run.destinationTime = disk.ReadTime(run.destination);
    return;
  }
  (void)disk.SetAttributesOf(run.destination, kArchive);
  if (run.appending) CopyLeftover(leftover, run.destination);
  disk.Close(leftover);  // only read: nothing of it is lost
}

void KeepTheSourcesFile(RunState& run) {
  if (int error = TheDisk().Duplicate(run.source, &run.sourceKept)) {
    FailWith(Error::kSourceClose, TheJob.ORIGEN, SystemErrorText(error));
  }
}

void PutPieceInPlaceOfSource(RunState& run) {
  Disk& disk = TheDisk();
  ActOnBreak();
  // From here the piece takes the source's place or the run fails: a
  // Ctrl-Break waits, and the piece in place ends the run as completed.
  HoldBackBreaks(true);
  // Where others of the group may write the folder, one of them may have
  // put another file under the name meanwhile: it never replaces the source.
  if (!disk.NameIsFile(run.temporaryPlace, run.kept)) {
    FailToReplace(kTemporaryName, "is no longer the file this job wrote; the source is as it was");
  }
  const Place from = NameBesideSource(run);
  GivePieceTheSourcesPermissions(run);
  // The last look before the rename: between the two the job does nothing.
  if (!disk.NameIsFile(from, run.kept)) {
    disk.MakePrivate(run.kept);
    FailToReplace(kTemporaryName, "is no longer the file this job wrote; the source is as it was");
  }
  RenamePieceToSource(run, from);
  if (run.sourceKept >= 0) disk.Close(run.sourceKept);
  // From here on the file written is the one named ORIGEN.
  run.destinationName = TheJob.ORIGEN;
}
