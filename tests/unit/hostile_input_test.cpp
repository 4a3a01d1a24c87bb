// Input that no ordinary user types, which must still decode soundly.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "platform/key_decoder.h"

namespace {

std::deque<uint8_t> DecodeAll(const std::string& bytes, bool lineMode = false) {
  KeyDecoder decoder(lineMode);
  std::deque<uint8_t> codes;
  decoder.Feed(bytes, codes);
  decoder.Settle(codes);
  return codes;
}

}  // namespace

TEST(HostileKeys, NulByteGivesNoKeyAndNeverMakesTheNextKeyAScanCode) {
  // Ctrl-@ then "K": a lone 0 would make "K" (75) read as the Left key.
  EXPECT_EQ(DecodeAll(std::string("\0K", 2)), (std::deque<uint8_t>{'K'}));
  EXPECT_EQ(DecodeAll(std::string("\0\0\x1b[D", 5), true), (std::deque<uint8_t>{0, 75}));
}
