// The keys of the PC's enhanced keyboard and the codes its BIOS's extended
// keyboard read gives for each: alone, with Shift, with Ctrl and with Alt.
// Terminals and consoles name a key and the modifiers held; this turns them
// into the PC's codes.
#pragma once

#include <cstdint>
#include <deque>

// The keys, in the order of their scan codes; the grey cursor block and the
// keypad's keys after the main block.
enum class PcKey : uint8_t {
  kEsc,
  k1,
  k2,
  k3,
  k4,
  k5,
  k6,
  k7,
  k8,
  k9,
  k0,
  kMinus,
  kEquals,
  kBackspace,
  kTab,
  kQ,
  kW,
  kE,
  kR,
  kT,
  kY,
  kU,
  kI,
  kO,
  kP,
  kLeftBracket,
  kRightBracket,
  kEnter,
  kA,
  kS,
  kD,
  kF,
  kG,
  kH,
  kJ,
  kK,
  kL,
  kSemicolon,
  kQuote,
  kBackquote,
  kBackslash,
  kZ,
  kX,
  kC,
  kV,
  kB,
  kN,
  kM,
  kComma,
  kPeriod,
  kSlash,
  kPadStar,
  kSpace,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kPad7,
  kPad8,
  kPad9,
  kPadMinus,
  kPad4,
  kPad5,
  kPad6,
  kPadPlus,
  kPad1,
  kPad2,
  kPad3,
  kPad0,
  kPadPeriod,
  kIsoBackslash,  // the 102-key keyboard's key beside the left Shift
  kF11,
  kF12,
  // The grey keys: their scan codes are the keypad's, their codes with Alt
  // their own.
  kHome,
  kUp,
  kPageUp,
  kLeft,
  kRight,
  kEnd,
  kDown,
  kPageDown,
  kInsert,
  kDelete,
  kPadSlash,
  kPadEnter,
};

struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// Appends what the PC gives for `key` with `held` down: a character, or 0
// and an extended code. Alt counts before Ctrl, and Ctrl before Shift; a
// combination the PC has no code for gives nothing at all.
void AppendPcKey(PcKey key, Modifiers held, std::deque<uint8_t>& codes);

// The code the PC gives for `key` with `held` down, as the BIOS word: the
// code in the high byte and the character in the low one, 0 there for an
// extended key; 0 for none.
uint16_t PcKeyWord(PcKey key, Modifiers held);

// The key of the PC's (US) keyboard that gives `character` (below 0x80) as
// it stands, with Shift or with Ctrl, and the modifiers that give it; false
// when none does.
bool KeyGivingCharacter(uint8_t character, PcKey* key, Modifiers* held);

// The key with the given scan code; `enhanced` for the grey keys and the
// keypad's Enter and slash, which share a scan code with another key.
// False for a scan code of no key in the table.
bool KeyOfScanCode(uint8_t scanCode, bool enhanced, PcKey* key);
