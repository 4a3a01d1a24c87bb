// What one run finds and decides, from the same-file question to the
// completion report. The job as the user gave it stays in TheJob, unchanged;
// everything the run resolves lives here and is passed down.
#pragma once

#include <cstdint>
#include <string>

#include "platform/disk.h"

// Where the piece goes.
enum class Road {
  // Into a file of its own, found by its name.
  kOtherFile,
  // Into the source itself, opened a second time: switch S with one name
  // given twice, or two names of one file.
  kInPlace,
  // Into the temporary file, which then takes the source's name.
  kThroughTemporary,
};

struct RunState {
  Road road = Road::kOtherFile;
  // CUANTO resolved against the source's size: a large source can take it
  // past 32 bits.
  int64_t pieceLength = 0;
  // By switch A, or by the answer to the destination question.
  bool appending = false;
  // The file written, as reports name it: DESTINO, or the temporary name
  // while the piece is written there.
  std::string destinationName;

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
  // As found before the job changed anything.
  uint16_t sourceAttributes = 0;
  uint16_t destinationAttributes = 0;
  FileTime sourceTime;
  FileTime destinationTime;
  // The destination takes appends only, and refuses its time and mode.
  bool appendsOnly = false;
  // A second handle on the destination, open once the first is closed: the
  // file's name, attributes and time are given to this very file alone.
  FileHandle kept = -1;
  // A line for standard error that a completed job ends with.
  std::string notice;
};
