// The console's key events as the PC's key codes: the character in code
// page 437, or 0 followed by the extended code the PC gives for the key with
// the modifiers held.
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>

enum class KeyEventMeaning { kKeys, kBreak };

// Appends the codes of one key event (as many times as it repeats). The
// release of Alt gives the character typed with Alt and the keypad's
// digits; other key releases, modifier keys alone, combinations the PC has
// no code for and characters code page 437 lacks give none. Ctrl-C, which
// arrives as a key while the input is unprocessed, is the break.
KeyEventMeaning TranslateKeyEvent(const KEY_EVENT_RECORD& event, std::deque<uint8_t>& codes);
