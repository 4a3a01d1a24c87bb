#include "job/open_destination.h"

#include <cerrno>

#include "job/job.h"
#include "job/job_questions.h"
#include "messages/screen_reports.h"
#include "platform/calls_taking_breaks.h"
#include "platform/program_end.h"

namespace {

[[noreturn]] void FailToOpen(const RunState& run, int error) {
  FailWith(Error::kDestinationOpen, run.destinationName, SystemErrorText(error));
}

// The file the job holds, found at `place`, opened again for writing. An
// append-only file refuses every other opening for writing.
int OpenForWriting(RunState& run, FileHandle held, const Place& place) {
  Disk& disk = TheDisk();
  int error = TakingBreaks(
      [&] { return disk.Reopen(held, place, OpenMode::kWriteOnly, &run.destination); });
  if (error == EPERM && TakingBreaks([&] {
                          return disk.Reopen(held, place, OpenMode::kAppending, &run.destination);
                        }) == 0) {
    run.appendsOnly = true;
    error = 0;
  }
  return error;
}

void AskAboutOpenDestination(RunState& run) {
  AskAboutExistingDestination(run);
  // Nothing of it may be written over, as the system will refuse to.
  if (run.appendsOnly && !run.appending) FailToOpen(run, EPERM);
}

// Writing into the source itself, through a second open file of its own
// with a position of its own: the file is made writable for the job alone,
// through the source's handle, and gets its permissions back however the
// program ends.
void OpenSourceAgain(RunState& run) {
  Disk& disk = TheDisk();
  run.destinationAttributes = disk.ReadAttributesOf(run.source);
  disk.GuardAttributesOf(run.source);
  (void)disk.SetAttributesOf(run.source, kArchive);
  // Its second name was looked at only to tell the file it leads to.
  if (run.destinationFound >= 0) disk.Close(run.destinationFound);
  if (int error = OpenForWriting(run, run.source, run.sourcePlace)) FailToOpen(run, error);
  AskAboutOpenDestination(run);
  run.destinationTime = disk.ReadTime(run.destination);
}

void OpenNamedDestination(RunState& run) {
  Disk& disk = TheDisk();
  int error = run.destinationFindError;
  // No folder to make it in: nothing can be opened or created.
  if (run.destinationPlace.folder < 0) FailToOpen(run, error);
  if (error == 0) {
    run.destinationAttributes = disk.ReadAttributesOf(run.destinationFound);
    (void)disk.SetAttributesOf(run.destinationFound, kArchive);
    // Never read: a pipe as destination must not have the program as a reader.
    error = OpenForWriting(run, run.destinationFound, run.destinationPlace);
    disk.Close(run.destinationFound);
    if (error == 0) {
      AskAboutOpenDestination(run);
      run.destinationTime = disk.ReadTime(run.destination);
      return;
    }
  }
  // Another user's link, or a file changed under its name, is never written.
  if (error == kNotTheSameFile || error == kLinkOfAnotherUser) FailToOpen(run, error);
  if (int createError =
          TakingBreaks([&] { return disk.CreateAt(run.destinationPlace, &run.destination); })) {
    FailToOpen(run, createError);
  }
  run.destinationTime = disk.ReadTime(run.destination);
}

}  // namespace

// One name given twice is looked up once, for both; a pipe gets no reader
// and a device does not act, as nothing is opened.
void FindDestination(RunState& run) {
  Disk& disk = TheDisk();
  if (TheJob.ORIGEN == TheJob.DESTINO) {
    run.destinationPlace = run.sourcePlace;
    run.road = Road::kInPlace;
    return;
  }
  run.destinationFindError = disk.FindPlace(TheJob.DESTINO, &run.destinationPlace);
  if (run.destinationFindError == 0) {
    run.destinationFindError = disk.FindAt(run.destinationPlace, &run.destinationFound);
  }
  if (run.destinationFindError != 0) return;
  if (disk.IdentityOf(run.destinationFound).SameFileAs(disk.IdentityOf(run.source))) {
    run.road = Road::kInPlace;
  }
}

void OpenDestination(RunState& run) {
  if (run.road == Road::kInPlace) OpenSourceAgain(run);
  else OpenNamedDestination(run);
}
