// Turns the bytes a terminal sends into the PC's key codes: a character of
// code page 437, or 0 followed by the extended code of a key, with the
// modifiers held as the PC's enhanced keyboard gives them.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/key_codes.h"
#include "platform/pc_keyboard.h"
#include "platform/terminal_family.h"

class KeyDecoder {
 public:
  // `typedLines`: the bytes are lines typed at a terminal that cannot be
  // drawn on, each edited and ended by the terminal itself. A line feed,
  // alone or after a carriage return, is then Enter; an Esc before a line
  // end is Esc; and a character that no key gives (a byte that is not
  // UTF-8, a character code page 437 lacks, NUL) arrives as
  // kNoSuchCharacter, so that the answer it was part of is not taken
  // without it. `family` tells how the terminal sends its modified keys.
  explicit KeyDecoder(bool typedLines = false, TerminalFamily family = TerminalFamily::kXterm)
      : typedLines_(typedLines), family_(family) {}

  // The most bytes a sequence may hold, far more than any key's: a longer
  // one is no key, and all its bytes are dropped (in a typed line it
  // arrives as one kNoSuchCharacter).
  static constexpr size_t kLongestSequence = 32;

  // Decodes what it can and keeps the bytes of an unfinished sequence.
  void Feed(std::string_view bytes, std::deque<uint8_t>& codes);
  // No more bytes follow soon: what is kept is settled (a lone Esc gives 27),
  // and a sequence being dropped is over.
  void Settle(std::deque<uint8_t>& codes);
  // Whether an unfinished sequence is kept, or dropped.
  bool Pending() const { return !pending_.empty() || droppingSequence_; }

 private:
  // Decodes the keys at the front of pending_, while they are whole.
  void DecodePending(std::deque<uint8_t>& codes);
  // pending_ holds a sequence too long to be a key: it goes, and the rest
  // of it too as it comes.
  void DropPendingSequence(std::deque<uint8_t>& codes);
  // The bytes at the front of `bytes` that belong to the sequence dropped.
  size_t PassOverDroppedSequence(std::string_view bytes);
  // Decodes one key at the front of pending_; returns the bytes taken, or 0
  // when the sequence is not whole yet.
  size_t DecodeFront(bool settling, std::deque<uint8_t>& codes);
  // One byte below 0x80 other than Esc, after a carriage return or not.
  void DecodeAscii(uint8_t byte, bool afterCarriageReturn, std::deque<uint8_t>& codes);
  // A UTF-8 character, as its code page 437 byte.
  size_t DecodeCharacter(bool settling, std::deque<uint8_t>& codes);
  size_t DecodeEscape(bool settling, std::deque<uint8_t>& codes);
  // The sequences below begin with the Esc at `start` (0, or 1 behind the
  // Esc that stands for Alt) and return where they end: the bytes taken
  // from the front, or 0 when the sequence is not whole yet.
  // ESC O, modifiers, and a letter.
  size_t DecodeSs3(size_t start, bool alt, bool settling, std::deque<uint8_t>& codes);
  // ESC [ and what follows.
  size_t DecodeCsi(size_t start, bool alt, bool settling, std::deque<uint8_t>& codes);
  // The Linux console's F1 to F5: ESC [ [ A to E.
  size_t DecodeLinuxFunctionKey(size_t start, bool alt, bool settling, std::deque<uint8_t>& codes);
  // Alt with the key that types `byte` (below 0x80).
  void AltCharacter(uint8_t byte, std::deque<uint8_t>& codes) const;
  // A character no key gives; one byte taken.
  size_t Unknown(std::deque<uint8_t>& codes) const;
  // Whether Alt comes as an Esc in front of a key's whole sequence.
  bool AltIsAnEscInFront() const { return family_ != TerminalFamily::kXterm; }

  bool typedLines_;
  TerminalFamily family_;
  bool afterCarriageReturn_ = false;
  bool droppingSequence_ = false;
  std::string pending_;
};
