#include "platform/windows/key_events.h"

#include "platform/cp437.h"
#include "platform/pc_keyboard.h"

namespace {

constexpr wchar_t kCtrlC = 3;
constexpr DWORD kAlt = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;
constexpr DWORD kCtrl = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;

bool IsModifierAlone(WORD virtualKey) {
  switch (virtualKey) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU: return true;
    default: return false;
  }
}

// The PC's key of the event. The keys that type no character are known by
// their virtual key, so that the keypad's cursor keys without Num Lock act
// as the grey ones, whether or not the console marks those as enhanced; the
// others by their scan code, their place on the keyboard, as the PC knows
// them. The keypad's digits with Num Lock are their characters alone.
bool KeyOfEvent(const KEY_EVENT_RECORD& event, PcKey* key, bool* byVirtualKey) {
  *byVirtualKey = true;
  const WORD virtualKey = event.wVirtualKeyCode;
  if (virtualKey >= VK_F1 && virtualKey <= VK_F10) {
    *key = static_cast<PcKey>(static_cast<int>(PcKey::kF1) + (virtualKey - VK_F1));
    return true;
  }
  if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9) return false;
  switch (virtualKey) {
    case VK_DECIMAL: return false;
    case VK_F11: *key = PcKey::kF11; return true;
    case VK_F12: *key = PcKey::kF12; return true;
    case VK_HOME: *key = PcKey::kHome; return true;
    case VK_UP: *key = PcKey::kUp; return true;
    case VK_PRIOR: *key = PcKey::kPageUp; return true;
    case VK_LEFT: *key = PcKey::kLeft; return true;
    case VK_RIGHT: *key = PcKey::kRight; return true;
    case VK_END: *key = PcKey::kEnd; return true;
    case VK_DOWN: *key = PcKey::kDown; return true;
    case VK_NEXT: *key = PcKey::kPageDown; return true;
    case VK_INSERT: *key = PcKey::kInsert; return true;
    case VK_DELETE: *key = PcKey::kDelete; return true;
    case VK_CLEAR: *key = PcKey::kPad5; return true;
    case VK_MULTIPLY: *key = PcKey::kPadStar; return true;
    case VK_SUBTRACT: *key = PcKey::kPadMinus; return true;
    case VK_ADD: *key = PcKey::kPadPlus; return true;
    case VK_DIVIDE: *key = PcKey::kPadSlash; return true;
    case VK_ESCAPE: *key = PcKey::kEsc; return true;
    case VK_BACK: *key = PcKey::kBackspace; return true;
    case VK_TAB: *key = PcKey::kTab; return true;
    case VK_SPACE: *key = PcKey::kSpace; return true;
    case VK_RETURN:
      *key = (event.dwControlKeyState & ENHANCED_KEY) ? PcKey::kPadEnter : PcKey::kEnter;
      return true;
    default:
      *byVirtualKey = false;
      return KeyOfScanCode(static_cast<uint8_t>(event.wVirtualScanCode), false, key);
  }
}

// A character as the console typed it: control characters (Enter,
// Backspace, Esc, Ctrl with a letter) as their own codes.
void AppendCharacter(wchar_t character, std::deque<uint8_t>& codes) {
  int byte = character < 0x20 || character == 0x7F ? character : cp437::ByteFor(character);
  if (byte > 0) codes.push_back(static_cast<uint8_t>(byte));  // else one the PC's screen lacks
}

void AppendKey(const KEY_EVENT_RECORD& event, std::deque<uint8_t>& codes) {
  const wchar_t character = event.uChar.UnicodeChar;
  const DWORD state = event.dwControlKeyState;
  const Modifiers held{(state & SHIFT_PRESSED) != 0, (state & kCtrl) != 0, (state & kAlt) != 0};
  // Ctrl with Alt is AltGr where it types a character.
  if (held.ctrl && held.alt && character >= 0x20) {
    AppendCharacter(character, codes);
    return;
  }
  PcKey key;
  bool byVirtualKey;
  if (!KeyOfEvent(event, &key, &byVirtualKey)) {
    AppendCharacter(character, codes);
    return;
  }
  // The extended codes, and the combinations that give none, are the PC's
  // (Alt with a letter by the letter's scan code). Where the PC gives a
  // character, it is the one the console typed, in the keyboard's own
  // layout; a key of that layout that typed none (a dead key) gives none,
  // while Esc, Enter and the like are their own codes also where the
  // console leaves the character out (Wine's on a terminal gives Esc so).
  const bool givesCharacter = (PcKeyWord(key, held) & 0xFF) != 0;
  if (givesCharacter && character != 0) AppendCharacter(character, codes);
  else if (!givesCharacter || byVirtualKey) AppendPcKey(key, held, codes);
}

}  // namespace

KeyEventMeaning TranslateKeyEvent(const KEY_EVENT_RECORD& event, std::deque<uint8_t>& codes) {
  if (!event.bKeyDown) {
    // Alt and the keypad's digits type their character as Alt is let go.
    if (event.wVirtualKeyCode == VK_MENU && event.uChar.UnicodeChar != 0) {
      AppendCharacter(event.uChar.UnicodeChar, codes);
    }
    return KeyEventMeaning::kKeys;
  }
  if (IsModifierAlone(event.wVirtualKeyCode)) return KeyEventMeaning::kKeys;
  if (event.uChar.UnicodeChar == kCtrlC && (event.dwControlKeyState & kCtrl)) {
    return KeyEventMeaning::kBreak;
  }
  std::deque<uint8_t> one;
  AppendKey(event, one);
  const int repeat = event.wRepeatCount > 0 ? event.wRepeatCount : 1;
  for (int i = 0; i < repeat; ++i) codes.insert(codes.end(), one.begin(), one.end());
  return KeyEventMeaning::kKeys;
}
