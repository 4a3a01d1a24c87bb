// The PC's key codes: a character of code page 437, or 0 followed by the
// scan code of an extended key.
#pragma once

#include <cstdint>

// Scan codes of the extended keys, as they follow a 0 code.
enum class ScanCode : uint8_t {
  kF1 = 59,
  kF10 = 68,
  kHome = 71,
  kUp = 72,
  kPageUp = 73,
  kLeft = 75,
  kRight = 77,
  kEnd = 79,
  kDown = 80,
  kPageDown = 81,
  kInsert = 82,
  kDelete = 83,
  kF11 = 133,
  kF12 = 134,
};
