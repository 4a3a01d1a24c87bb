// The PC's key codes: a character of code page 437, or 0 followed by the
// extended code of a key (pc_keyboard has them all).
#pragma once

#include <cstdint>

// The codes of the keys that the line editor, the questions and the
// decoders share.
enum KeyCode : uint8_t {
  kExtended = 0,  // the key's extended code follows
  kBackspace = 8,
  kEnter = 13,
  kEsc = 27,
};

// The extended codes the line editor acts on, as they follow a 0 code: the
// scan codes of those keys.
enum class ScanCode : uint8_t {
  kHome = 71,
  kLeft = 75,
  kRight = 77,
  kEnd = 79,
  kInsert = 82,
  kDelete = 83,
};

// The code of a character that no key gives and code page 437 lacks: no
// field and no question takes it, so that an answer holding it is not
// taken without it.
inline constexpr uint8_t kNoSuchCharacter = 255;
