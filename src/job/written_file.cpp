#include "job/written_file.h"

#include <algorithm>

#include "platform/program_end.h"
#include "platform/shell_quote.h"

namespace {

struct WrittenFile {
  FileHandle file = -1;
  std::string name;
  int64_t pieceFrom = 0;
  bool appending = false;
  // Once the handle is closed, the figures as it closed; `known` where
  // it had a position to tell (a pipe has none).
  bool closed = false;
  bool known = false;
  int64_t position = 0;
  int64_t size = 0;
} written;

bool TakeFigures() {
  if (written.closed) return written.known;
  Disk& disk = TheDisk();
  written.known = disk.Position(written.file, &written.position) == 0 &&
                  disk.Size(written.file, &written.size) == 0;
  return written.known;
}

std::string WhatTheWrittenFileHolds() {
  const std::string name = ShellQuoted(written.name);
  if (!TakeFigures()) return "an unknown part of the piece was written to " + name;
  const int64_t held =
      std::max<int64_t>(0, std::min(written.position, written.size) - written.pieceFrom);
  // Beyond the writes' position stand old bytes: a file is cut only once
  // the job is done. One with nothing appended or over its start is as it was.
  const bool oldBytesAfter = written.size > written.position;
  if (held == 0 && (written.appending || oldBytesAfter)) return "nothing was written";
  const std::string piece = "the first " + std::to_string(held) + " bytes of the piece";
  if (written.appending) return piece + " were appended to " + name;
  if (oldBytesAfter) return name + " holds " + piece + " over its start, its old bytes after them";
  return name + " holds " + piece;
}

}  // namespace

void NoteWrittenFile(FileHandle file, const std::string& name, int64_t pieceFrom, bool appending) {
  written = WrittenFile{.file = file, .name = name, .pieceFrom = pieceFrom, .appending = appending};
  SetWrittenFileStatement(WhatTheWrittenFileHolds);
}

void NoteWrittenFileClosing() {
  (void)TakeFigures();
  written.closed = true;
}
