// The console's key events as the PC's key codes.
#include "platform/windows/key_events.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "support/named_case.h"

namespace {

// One row of the table: the fields of a console key event, then what the translation must queue
// for it. Rows are filled by position, the case's name going to the base first, so a new field
// belongs at the end with a default; put in the middle it would shift the values of the existing
// rows.
struct KeyEventCase : NamedCase {
  WORD virtualKey;
  WORD scanCode;
  // Zero where the console gives no character; the virtual key, scan code and state then have to
  // decide the result alone.
  wchar_t character;
  // Flags of dwControlKeyState joined with |, so Ctrl+Alt+Del carries ENHANCED_KEY and both
  // modifiers.
  DWORD state = 0;
  // Each typed character is one entry, its code page 437 byte (ñ is 164); each extended key is
  // two, a 0 and then its code (Left is 0, 75). An empty list means that the event types nothing.
  std::vector<int> codes;
  // A release normally queues nothing. The exception is Alt let go with a character in the event,
  // the end of an Alt and keypad entry; Shift released with the same character still gives
  // nothing.
  bool down = true;
  // The whole code sequence is queued this many times: Left with 2 gives 0, 75, 0, 75, the pairs
  // kept together.
  WORD repeat = 1;
};

// Adds nothing to the gtest base but the row type. The instantiation below runs as
// Windows/KeyEvents, which keeps it apart from the plain KeyEvents test at the end.
class KeyEvents : public ::testing::TestWithParam<KeyEventCase> {};

TEST_P(KeyEvents, GiveThePcsKeyCodes) {
  const KeyEventCase& c = GetParam();
  KEY_EVENT_RECORD event{};
  event.bKeyDown = c.down;
  event.wRepeatCount = c.repeat;
  event.wVirtualKeyCode = c.virtualKey;
  event.wVirtualScanCode = c.scanCode;
  event.uChar.UnicodeChar = c.character;
  event.dwControlKeyState = c.state;
  std::deque<uint8_t> codes;
  // Rows that expect no codes must return kKeys as well: an event that types nothing has no
  // meaning of its own, only an empty queue.
  EXPECT_EQ(TranslateKeyEvent(event, codes), KeyEventMeaning::kKeys);
  // The queued bytes are copied into the expected list's type because a deque and a vector do not
  // compare. Order and length both count, so a stray or missing 0 fails the row.
  EXPECT_EQ(std::vector<int>(codes.begin(), codes.end()), c.codes);
}

// Rows that differ in one input show which one decides. F7 gives 65 alone, 90 with Shift, 100 with
// Ctrl and 110 with Alt, and Ctrl with Shift stays at 100. F11 and F12 do not reuse their scan
// codes: 87 becomes 133. With AltGr the character decides: Q with @ types @, while F7 without a
// character falls back to Alt's 110.
INSTANTIATE_TEST_SUITE_P(
    Windows, KeyEvents,
    ::testing::Values(
        KeyEventCase{"Letter", 'A', 30, L'a', 0, {'a'}},
        KeyEventCase{"Enter", VK_RETURN, 28, L'\r', 0, {13}},
        KeyEventCase{"Backspace", VK_BACK, 14, L'\b', 0, {8}},
        KeyEventCase{"Escape", VK_ESCAPE, 1, 27, 0, {27}},
        // Wine's console on a terminal leaves the character out.
        KeyEventCase{"EscapeWithoutItsCharacter", VK_ESCAPE, 1, 0, 0, {27}},
        KeyEventCase{"EnterWithoutItsCharacter", VK_RETURN, 28, 0, 0, {13}},
        KeyEventCase{"BackspaceWithoutItsCharacter", VK_BACK, 14, 0, 0, {8}},
        KeyEventCase{"Home", VK_HOME, 71, 0, ENHANCED_KEY, {0, 71}},
        KeyEventCase{"End", VK_END, 79, 0, ENHANCED_KEY, {0, 79}},
        KeyEventCase{"Left", VK_LEFT, 75, 0, ENHANCED_KEY, {0, 75}},
        KeyEventCase{"Right", VK_RIGHT, 77, 0, ENHANCED_KEY, {0, 77}},
        KeyEventCase{"Up", VK_UP, 72, 0, ENHANCED_KEY, {0, 72}},
        KeyEventCase{"Insert", VK_INSERT, 82, 0, ENHANCED_KEY, {0, 82}},
        KeyEventCase{"Delete", VK_DELETE, 83, 0, ENHANCED_KEY, {0, 83}},
        KeyEventCase{"KeypadHomeWithoutNumLock", VK_HOME, 71, 0, 0, {0, 71}},
        KeyEventCase{"F7", VK_F7, 65, 0, 0, {0, 65}},
        KeyEventCase{"F11", VK_F11, 87, 0, 0, {0, 133}},
        KeyEventCase{"F12", VK_F12, 88, 0, 0, {0, 134}},
        KeyEventCase{"AltLetter", 'X', 45, L'x', LEFT_ALT_PRESSED, {0, 45}},
        // AltGr is Ctrl with Alt, and types a character.
        KeyEventCase{"AltGrCharacter", 'Q', 16, L'@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED, {'@'}},
        KeyEventCase{
            "AltGrLetter", 'E', 18, L'\u00E9', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED, {130}},
        KeyEventCase{"LetterOfCodePage437", 0xC0, 39, L'\u00F1', 0, {164}},
        KeyEventCase{"BoxDrawingGlyph", 0, 0, L'\u2592', 0, {177}},
        KeyEventCase{"CharacterCodePage437Lacks", 0, 0, L'\u20AC', 0, {}},
        KeyEventCase{"Release", 'A', 30, L'a', 0, {}, false},
        // Alt with the keypad's digits: the digits type nothing themselves,
        // the character comes as Alt is let go.
        KeyEventCase{"KeypadDigitWithAlt", VK_NUMPAD2, 80, 0, LEFT_ALT_PRESSED | NUMLOCK_ON, {}},
        KeyEventCase{
            "AltReleasedWithItsCharacter", VK_MENU, 56, L'\u00F1', NUMLOCK_ON, {164}, false},
        KeyEventCase{"AltReleasedWithoutACharacter", VK_MENU, 56, 0, 0, {}, false},
        KeyEventCase{"ShiftReleasedWithACharacter", VK_SHIFT, 42, L'\u00F1', 0, {}, false},
        KeyEventCase{"ShiftAlone", VK_SHIFT, 42, 0, SHIFT_PRESSED, {}},
        KeyEventCase{"ControlAlone", VK_CONTROL, 29, 0, LEFT_CTRL_PRESSED, {}},
        KeyEventCase{"Repeated", 'B', 48, L'b', 0, {'b', 'b', 'b'}, true, 3},
        KeyEventCase{"RepeatedExtended", VK_LEFT, 75, 0, ENHANCED_KEY, {0, 75, 0, 75}, true, 2},
        // Modified keys as the PC gives them: Alt over Ctrl over Shift.
        KeyEventCase{"CtrlDel", VK_DELETE, 83, 0, ENHANCED_KEY | LEFT_CTRL_PRESSED, {0, 147}},
        KeyEventCase{"ShiftDel", VK_DELETE, 83, 0, ENHANCED_KEY | SHIFT_PRESSED, {0, 83}},
        KeyEventCase{"CtrlAltDel",
                     VK_DELETE,
                     83,
                     0,
                     ENHANCED_KEY | LEFT_CTRL_PRESSED | LEFT_ALT_PRESSED,
                     {0, 163}},
        KeyEventCase{"CtrlLeft", VK_LEFT, 75, 0, ENHANCED_KEY | RIGHT_CTRL_PRESSED, {0, 115}},
        KeyEventCase{"AltUp", VK_UP, 72, 0, ENHANCED_KEY | LEFT_ALT_PRESSED, {0, 152}},
        KeyEventCase{
            "CtrlKeypadHomeNotMarkedEnhanced", VK_HOME, 71, 0, LEFT_CTRL_PRESSED, {0, 119}},
        KeyEventCase{"ShiftF7", VK_F7, 65, 0, SHIFT_PRESSED, {0, 90}},
        KeyEventCase{"CtrlF7", VK_F7, 65, 0, LEFT_CTRL_PRESSED, {0, 100}},
        KeyEventCase{"AltF7", VK_F7, 65, 0, LEFT_ALT_PRESSED, {0, 110}},
        KeyEventCase{"CtrlShiftF7", VK_F7, 65, 0, LEFT_CTRL_PRESSED | SHIFT_PRESSED, {0, 100}},
        KeyEventCase{"CtrlF4", VK_F4, 62, 0, LEFT_CTRL_PRESSED, {0, 97}},
        KeyEventCase{"AltF11", VK_F11, 87, 0, LEFT_ALT_PRESSED, {0, 139}},
        KeyEventCase{"ShiftF12", VK_F12, 88, 0, SHIFT_PRESSED, {0, 136}},
        KeyEventCase{"ShiftTab", VK_TAB, 15, L'\t', SHIFT_PRESSED, {0, 15}},
        KeyEventCase{"CtrlTab", VK_TAB, 15, L'\t', LEFT_CTRL_PRESSED, {0, 148}},
        KeyEventCase{"AltDigit", '1', 2, L'1', LEFT_ALT_PRESSED, {0, 120}},
        KeyEventCase{"AltRightBracket", VK_OEM_6, 27, L']', LEFT_ALT_PRESSED, {0, 27}},
        KeyEventCase{"AltBackspace", VK_BACK, 14, L'\b', LEFT_ALT_PRESSED, {0, 14}},
        KeyEventCase{
            "AltKeypadEnter", VK_RETURN, 28, L'\r', ENHANCED_KEY | LEFT_ALT_PRESSED, {0, 166}},
        KeyEventCase{"Ctrl2", '2', 3, 0, LEFT_CTRL_PRESSED, {0, 3}},
        KeyEventCase{"CtrlLetter", 'A', 30, 1, LEFT_CTRL_PRESSED, {1}},
        KeyEventCase{"ShiftLetter", 'A', 30, L'A', SHIFT_PRESSED, {'A'}},
        // The layout's own character where the PC gives one.
        KeyEventCase{"ShiftDigitOfAnotherLayout", '2', 3, L'"', SHIFT_PRESSED, {'"'}},
        KeyEventCase{"KeypadDigitWithNumLock", VK_NUMPAD7, 71, L'7', NUMLOCK_ON, {'7'}},
        // No code on the PC, or no character typed: no key.
        KeyEventCase{"CtrlDigit", '1', 2, 0, LEFT_CTRL_PRESSED, {}},
        KeyEventCase{"DeadKey", VK_OEM_7, 40, 0, 0, {}},
        KeyEventCase{"AltGrWithoutCharacter",
                     VK_F7,
                     65,
                     0,
                     RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED,
                     {0, 110}}),
    CaseName());

// Kept out of the table because the parameterized test expects kKeys from each row.
TEST(KeyEvents, CtrlCIsTheBreakAndGivesNoKey) {
  KEY_EVENT_RECORD event{};
  event.bKeyDown = TRUE;
  event.wRepeatCount = 1;
  event.wVirtualKeyCode = 'C';
  event.wVirtualScanCode = 46;
  // Ctrl with a letter puts the control code in the character, 3 for C. The table's Ctrl+A queues
  // its 1 as a key, so the break has to be recognised before the character is queued.
  event.uChar.UnicodeChar = 3;
  event.dwControlKeyState = LEFT_CTRL_PRESSED;
  std::deque<uint8_t> codes;
  EXPECT_EQ(TranslateKeyEvent(event, codes), KeyEventMeaning::kBreak);
  // The break is told by the return value alone; a 3 left in the queue would also reach the reader
  // as a typed key.
  EXPECT_TRUE(codes.empty());
}

}  // namespace
