// What the file the job writes holds when the program ends before the job
// is done, for the line on standard error. It is measured on the file as
// the program ends, so that it is what the file really holds: the piece
// lies from where it began up to the writes' position, and whatever stands
// beyond that position is the file's old bytes, since the file is cut only
// once the job is done.
#pragma once

#include <cstdint>
#include <string>

#include "platform/disk.h"

// The job writes the piece into `file`, known as `name`, from `pieceFrom`
// on: 0, or the file's size before it is appended to.
void NoteWrittenFile(FileHandle file, const std::string& name, int64_t pieceFrom, bool appending);
// The file's handle is about to close, with all that the job will write in
// it written: what it holds is taken now.
void NoteWrittenFileClosing();
