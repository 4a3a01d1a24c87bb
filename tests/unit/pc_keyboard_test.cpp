// The PC's enhanced keyboard: the codes of its keys with each modifier.
#include "platform/pc_keyboard.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

using Codes = std::vector<int>;

// The flags stand in the order shift, ctrl, alt.
constexpr Modifiers kPlain{};
constexpr Modifiers kShift{true, false, false};
constexpr Modifiers kCtrl{false, true, false};
constexpr Modifiers kAlt{false, false, true};

// Widening the codes to int makes a failure print numbers and lets the tests write computed values
// such as 59 + n in braces, which would be a narrowing error for uint8_t. An extended key gives
// two codes, 0 and then its own; a character key gives one.
Codes CodesOf(PcKey key, Modifiers held) {
  std::deque<uint8_t> codes;
  AppendPcKey(key, held, codes);
  return Codes(codes.begin(), codes.end());
}

// Works only while the keys counted from first follow one another in the enumeration, as F1 to F10
// must.
PcKey Offset(PcKey first, int n) { return static_cast<PcKey>(static_cast<int>(first) + n); }

TEST(PcKeyboard, FunctionKeysWithEachModifier) {
  // For F10, n is 9, giving 68, 93, 103 and 113. The shifted, Ctrl and Alt ranges adjoin, from 84
  // to 113 without a gap.
  for (int n = 0; n < 10; ++n) {
    const PcKey key = Offset(PcKey::kF1, n);
    EXPECT_EQ(CodesOf(key, kPlain), (Codes{0, 59 + n})) << "F" << n + 1;
    EXPECT_EQ(CodesOf(key, kShift), (Codes{0, 84 + n})) << "Shift+F" << n + 1;
    EXPECT_EQ(CodesOf(key, kCtrl), (Codes{0, 94 + n})) << "Ctrl+F" << n + 1;
    EXPECT_EQ(CodesOf(key, kAlt), (Codes{0, 104 + n})) << "Alt+F" << n + 1;
  }
  // F11 and F12 fall outside those ranges: their codes run from 133 to 140, in pairs for each
  // modifier, and so need a table.
  const struct {
    PcKey key;
    Codes plain, shift, ctrl, alt;
  } laterKeys[] = {{PcKey::kF11, {0, 133}, {0, 135}, {0, 137}, {0, 139}},
                   {PcKey::kF12, {0, 134}, {0, 136}, {0, 138}, {0, 140}}};
  for (const auto& c : laterKeys) {
    EXPECT_EQ(CodesOf(c.key, kPlain), c.plain);
    EXPECT_EQ(CodesOf(c.key, kShift), c.shift);
    EXPECT_EQ(CodesOf(c.key, kCtrl), c.ctrl);
    EXPECT_EQ(CodesOf(c.key, kAlt), c.alt);
  }
}

TEST(PcKeyboard, GreyKeysWithEachModifier) {
  // Shift leaves a grey key as it is.
  const struct {
    PcKey key;
    // These are the codes after the leading 0, except for the plain slash, which is a character
    // and comes without one.
    int plain, ctrl, alt;
  } cases[] = {{PcKey::kHome, 71, 119, 151},     {PcKey::kUp, 72, 141, 152},
               {PcKey::kPageUp, 73, 132, 153},   {PcKey::kLeft, 75, 115, 155},
               {PcKey::kRight, 77, 116, 157},    {PcKey::kEnd, 79, 117, 159},
               {PcKey::kDown, 80, 145, 160},     {PcKey::kPageDown, 81, 118, 161},
               {PcKey::kInsert, 82, 146, 162},   {PcKey::kDelete, 83, 147, 163},
               {PcKey::kPadSlash, '/', 149, 164}};
  for (const auto& c : cases) {
    // The keypad's slash types its character.
    const Codes plain = c.plain == '/' ? Codes{'/'} : Codes{0, c.plain};
    EXPECT_EQ(CodesOf(c.key, kPlain), plain);
    EXPECT_EQ(CodesOf(c.key, kShift), plain);
    EXPECT_EQ(CodesOf(c.key, kCtrl), (Codes{0, c.ctrl}));
    EXPECT_EQ(CodesOf(c.key, kAlt), (Codes{0, c.alt}));
  }
}

TEST(PcKeyboard, MainKeysWithAltCtrlAndShift) {
  // Alt with the digits, - and = is 120 to 131.
  const PcKey row[] = {PcKey::k1, PcKey::k2, PcKey::k3, PcKey::k4, PcKey::k5,     PcKey::k6,
                       PcKey::k7, PcKey::k8, PcKey::k9, PcKey::k0, PcKey::kMinus, PcKey::kEquals};
  // The order is that of the keyboard row, so 0 follows 9: 1 gives 120, 9 gives 128, 0 gives 129
  // and = gives 131.
  for (int n = 0; n < 12; ++n) EXPECT_EQ(CodesOf(row[n], kAlt), (Codes{0, 120 + n})) << n;
  // An empty list means that the key adds nothing at all, not even a 0. When several modifiers are
  // held only the strongest counts: Ctrl+Shift+F7 gives 94 + 6 = 100, just as Ctrl+F7 does, and
  // Ctrl+Alt+1 gives the Alt code although Ctrl+1 gives none.
  const struct {
    const char* name;
    PcKey key;
    Modifiers held;
    Codes codes;
  } cases[] = {
      {"AltA", PcKey::kA, kAlt, {0, 30}},
      {"AltBackspace", PcKey::kBackspace, kAlt, {0, 14}},
      {"AltEnter", PcKey::kEnter, kAlt, {0, 28}},
      {"AltEsc", PcKey::kEsc, kAlt, {0, 1}},
      {"AltRightBracket", PcKey::kRightBracket, kAlt, {0, 27}},
      {"AltSlash", PcKey::kSlash, kAlt, {0, 53}},
      {"AltTab", PcKey::kTab, kAlt, {0, 165}},
      {"AltSpace", PcKey::kSpace, kAlt, {' '}},
      {"AltKeypadEnter", PcKey::kPadEnter, kAlt, {0, 166}},
      {"ShiftTab", PcKey::kTab, kShift, {0, 15}},
      {"CtrlTab", PcKey::kTab, kCtrl, {0, 148}},
      {"CtrlA", PcKey::kA, kCtrl, {1}},
      {"Ctrl2", PcKey::k2, kCtrl, {0, 3}},
      {"CtrlBackspace", PcKey::kBackspace, kCtrl, {127}},
      {"CtrlEnter", PcKey::kEnter, kCtrl, {10}},
      {"ShiftA", PcKey::kA, kShift, {'A'}},
      // Alt over Ctrl over Shift
      {"AltCtrlShiftDel", PcKey::kDelete, Modifiers{true, true, true}, {0, 163}},
      {"CtrlShiftF7", PcKey::kF7, Modifiers{true, true, false}, {0, 100}},
      // No code at all
      {"Ctrl1", PcKey::k1, kCtrl, {}},
      {"CtrlSemicolon", PcKey::kSemicolon, kCtrl, {}},
      {"AltKeypad7", PcKey::kPad7, kAlt, {}},
      {"CtrlAlt1", PcKey::k1, Modifiers{false, true, true}, {0, 120}},
  };
  for (const auto& c : cases) EXPECT_EQ(CodesOf(c.key, c.held), c.codes) << c.name;
}

TEST(PcKeyboard, KeyGivingACharacter) {
  // Several keys can give the same control code, and the table fixes which one is chosen: 8, 9 and
  // 13 come back as Backspace, Tab and Enter, not as Ctrl with a letter, and 10 as Ctrl+Enter.
  // Likewise + is Shift with the = key, not the keypad's plus.
  const struct {
    char character;
    PcKey key;
    Modifiers held;
  } cases[] = {{'a', PcKey::kA, kPlain},
               {'A', PcKey::kA, kShift},
               {'!', PcKey::k1, kShift},
               {'*', PcKey::k8, kShift},
               {'+', PcKey::kEquals, kShift},
               {'/', PcKey::kSlash, kPlain},
               {'\b', PcKey::kBackspace, kPlain},
               {'\t', PcKey::kTab, kPlain},
               {'\r', PcKey::kEnter, kPlain},
               {'\n', PcKey::kEnter, kCtrl},
               {'\x1b', PcKey::kEsc, kPlain},
               {'\x01', PcKey::kA, kCtrl},
               {'\x1d', PcKey::kRightBracket, kCtrl},
               {' ', PcKey::kSpace, kPlain}};
  for (const auto& c : cases) {
    PcKey key;
    Modifiers held;
    // The unary plus prints the character as a number, since many of these are control codes. The
    // cast keeps the argument in the range 0 to 255 whether or not char is signed.
    ASSERT_TRUE(KeyGivingCharacter(static_cast<uint8_t>(c.character), &key, &held)) << +c.character;
    EXPECT_EQ(key, c.key) << +c.character;
    EXPECT_EQ(held.shift, c.held.shift) << +c.character;
    EXPECT_EQ(held.ctrl, c.held.ctrl) << +c.character;
    EXPECT_FALSE(held.alt);
  }
  PcKey key;
  Modifiers held;
  // A 0 only introduces an extended key, and 0xA4 lies beyond ASCII, so neither is matched to a
  // key.
  EXPECT_FALSE(KeyGivingCharacter(0, &key, &held));
  EXPECT_FALSE(KeyGivingCharacter(0xA4, &key, &held));
}

TEST(PcKeyboard, KeysByScanCode) {
  PcKey key;
  // The flag tells apart keys that share a scan code: 0x53 is the grey Del when it is true and the
  // keypad's period when it is false.
  ASSERT_TRUE(KeyOfScanCode(0x53, true, &key));
  EXPECT_EQ(key, PcKey::kDelete);
  ASSERT_TRUE(KeyOfScanCode(0x53, false, &key));
  EXPECT_EQ(key, PcKey::kPadPeriod);
  ASSERT_TRUE(KeyOfScanCode(0x1C, true, &key));
  EXPECT_EQ(key, PcKey::kPadEnter);
  ASSERT_TRUE(KeyOfScanCode(0x57, false, &key));
  EXPECT_EQ(key, PcKey::kF11);
  EXPECT_FALSE(KeyOfScanCode(0x1D, false, &key));  // Ctrl alone
}

}  // namespace
