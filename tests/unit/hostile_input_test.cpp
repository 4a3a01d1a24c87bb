// Input that no ordinary user types, which must still decode soundly.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "platform/key_decoder.h"

namespace {

std::deque<uint8_t> DecodeAll(const std::string& bytes, bool typedLines = false) {
  KeyDecoder decoder(typedLines);
  std::deque<uint8_t> codes;
  decoder.Feed(bytes, codes);
  decoder.Settle(codes);
  return codes;
}

}  // namespace

TEST(HostileKeys, NulByteNeverMakesTheNextKeyAScanCode) {
  // Ctrl-@ then "K": a lone 0 would make "K" (75) read as the Left key.
  EXPECT_EQ(DecodeAll(std::string("\0K", 2)), (std::deque<uint8_t>{'K'}));
  // In a typed line it is a character no key gives.
  EXPECT_EQ(DecodeAll(std::string("\0\0\x1b[D", 5), true), (std::deque<uint8_t>{255, 255, 0, 75}));
}

// As a key, a character no key gives is simply not there; in a line typed
// in the terminal's line mode it arrives as 255, which no field takes, so
// that the answer is not taken without it.
TEST(HostileKeys, CharacterWithoutAKeyIsMarkedOnlyInLineMode) {
  const std::string japanese =
      "a\xE6\x97\xA5"
      "b";  // U+65E5, no code page 437 glyph
  const std::string notUtf8 =
      "a\xFF\xC3"
      "b";
  const std::string cutShort = "a\xC3";
  EXPECT_EQ(DecodeAll(japanese), (std::deque<uint8_t>{'a', 'b'}));
  EXPECT_EQ(DecodeAll(japanese, true), (std::deque<uint8_t>{'a', 255, 'b'}));
  EXPECT_EQ(DecodeAll(notUtf8), (std::deque<uint8_t>{'a', 'b'}));
  EXPECT_EQ(DecodeAll(notUtf8, true), (std::deque<uint8_t>{'a', 255, 255, 'b'}));
  EXPECT_EQ(DecodeAll(cutShort), (std::deque<uint8_t>{'a'}));
  EXPECT_EQ(DecodeAll(cutShort, true), (std::deque<uint8_t>{'a', 255}));
  EXPECT_EQ(DecodeAll("a\xC3\xB1o", true), (std::deque<uint8_t>{'a', 164, 'o'}));
}
