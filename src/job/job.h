// The parameters of one run as the user gave them, filled from the command
// line or the dialogue and not changed once they are read. The flags'
// defaults are these initialisers.
#pragma once

#include <cstdint>
#include <string>

struct Job {
  std::string ORIGEN;
  std::string DESTINO;
  int32_t POS_ORIGEN = 0;
  int32_t CUANTO = 0;                  // as given: 0 to the end, -X up to X bytes before it
  int32_t BYTE_CODIF = 0;              // the XOR byte, 0 to 255, or -1 for no coding
  bool replaceSourceSilently = false;  // switch S
  bool askIfDestinationExists = true;  // cleared by switches A and P
  bool appendToDestination = false;    // switch A; an answer to the question is the run's
  bool operator==(const Job&) const = default;
};

extern Job TheJob;

// The count of bytes to copy, exactly, for a source of `size` bytes; below
// 0 when the piece does not lie inside the source.
int64_t ResolveCount(int64_t size, int64_t start, int64_t count);
