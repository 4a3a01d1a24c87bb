// Turns the bytes a terminal sends into the PC's key codes: a character of
// code page 437, or 0 followed by a scan code for an extended key.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/key_codes.h"

class KeyDecoder {
 public:
  static constexpr uint8_t kNoSuchCharacter = 255;

  // In line mode (input that is no terminal) a line feed, alone or after a
  // carriage return, is Enter; an Esc before a line end is Esc; and a
  // character that no key gives (a byte that is not UTF-8, a character code
  // page 437 lacks, NUL) arrives as kNoSuchCharacter, so that the answer it
  // was part of is not taken without it.
  explicit KeyDecoder(bool lineMode = false) : lineMode_(lineMode) {}

  // Decodes what it can and keeps the bytes of an unfinished sequence.
  void Feed(std::string_view bytes, std::deque<uint8_t>& codes);
  // No more bytes follow soon: what is kept is settled (a lone Esc gives 27).
  void Settle(std::deque<uint8_t>& codes);
  // Whether bytes of an unfinished sequence are kept.
  bool Pending() const { return !pending_.empty(); }

 private:
  // Decodes one key at the front of pending_; returns the bytes taken, or 0
  // when the sequence is not whole yet.
  size_t DecodeFront(bool settling, std::deque<uint8_t>& codes);
  size_t DecodeEscape(bool settling, std::deque<uint8_t>& codes);
  size_t DecodeCsi(bool settling, std::deque<uint8_t>& codes);
  // A character no key gives; one byte taken.
  size_t Unknown(std::deque<uint8_t>& codes) const;

  bool lineMode_;
  bool afterCarriageReturn_ = false;
  std::string pending_;
};
