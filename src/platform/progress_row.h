// The row that tells how far a long copy has come. Its words are the
// program's own, numbers and units and "left", so that it reads in any
// language: "1.2 GiB of 16.0 GiB   7 %   2.4 GiB/s   0:06 left".
#pragma once

#include <cstdint>
#include <string>

// `done` of `total` bytes after `elapsedMs` milliseconds of copying.
std::string ProgressRowText(int64_t done, int64_t total, int64_t elapsedMs);

// A byte count in the largest binary unit below it, one decimal: "512 B",
// "1.5 KiB", "16.0 GiB".
std::string ByteCountText(int64_t bytes);
