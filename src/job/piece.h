// The piece a job copies, as the copy needs it: the two files, where and
// how much, the coding, and the names a failure is reported under.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/disk.h"

struct Piece {
  FileHandle source = -1;
  FileHandle destination = -1;
  int64_t start = 0;  // in the source
  int64_t count = 0;
  // Every byte is XOR-coded with it; none: the bytes are copied as they are.
  std::optional<uint8_t> xorByte;
  std::string sourceName;
  std::string destinationName;
};

// The coding a job's BYTE_CODIF asks for: -1 (none given) and 0 (which
// changes no byte) both copy the bytes as they are.
inline std::optional<uint8_t> CodingOf(int32_t byteCodif) {
  if (byteCodif <= 0 || byteCodif > 255) return std::nullopt;
  return static_cast<uint8_t>(byteCodif);
}

// Where the piece lands, measured once as its copy begins: the
// destination's position and size, where it has them (a pipe has neither).
struct Landing {
  bool placed = false;
  int64_t at = 0;
  int64_t size = 0;
};

inline Landing LandingOf(FileHandle destination) {
  Landing landing;
  Disk& disk = TheDisk();
  landing.placed =
      disk.Position(destination, &landing.at) == 0 && disk.Size(destination, &landing.size) == 0;
  return landing;
}
