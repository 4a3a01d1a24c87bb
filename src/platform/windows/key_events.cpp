#include "platform/windows/key_events.h"

#include "platform/cp437.h"
#include "platform/key_codes.h"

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

bool IsLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

// The scan code the PC gives after 0; F11 and F12 came later and have
// codes of their own there.
uint8_t ExtendedScanCode(const KEY_EVENT_RECORD& event) {
  if (event.wVirtualKeyCode == VK_F11) return static_cast<uint8_t>(ScanCode::kF11);
  if (event.wVirtualKeyCode == VK_F12) return static_cast<uint8_t>(ScanCode::kF12);
  return static_cast<uint8_t>(event.wVirtualScanCode);
}

// Keys whose code is a control character, also where the console leaves the
// character out (Wine's console on a terminal gives Esc so).
wchar_t ControlCharacter(WORD virtualKey) {
  switch (virtualKey) {
    case VK_ESCAPE: return 27;
    case VK_RETURN: return 13;
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    default: return 0;
  }
}

}  // namespace

KeyEventMeaning TranslateKeyEvent(const KEY_EVENT_RECORD& event, std::deque<uint8_t>& codes) {
  if (!event.bKeyDown || IsModifierAlone(event.wVirtualKeyCode)) return KeyEventMeaning::kKeys;
  const wchar_t character = event.uChar.UnicodeChar != 0 ? event.uChar.UnicodeChar
                                                         : ControlCharacter(event.wVirtualKeyCode);
  const DWORD state = event.dwControlKeyState;
  if (character == kCtrlC && (state & kCtrl)) return KeyEventMeaning::kBreak;
  const int repeat = event.wRepeatCount > 0 ? event.wRepeatCount : 1;
  // Alt with a letter gives the letter's scan code, as on the PC; Alt with
  // Ctrl is AltGr, which types characters.
  const bool altLetter = (state & kAlt) && !(state & kCtrl) && IsLetter(character);
  if (character == 0 || altLetter) {
    uint8_t scan = ExtendedScanCode(event);
    if (scan == 0) return KeyEventMeaning::kKeys;
    for (int i = 0; i < repeat; ++i) {
      codes.push_back(0);
      codes.push_back(scan);
    }
    return KeyEventMeaning::kKeys;
  }
  // Control characters (Enter, Backspace, Esc, Tab) are their own codes.
  int byte = character < 0x20 || character == 0x7F ? character : cp437::ByteFor(character);
  if (byte <= 0) return KeyEventMeaning::kKeys;  // a character the PC's screen lacks
  for (int i = 0; i < repeat; ++i) codes.push_back(static_cast<uint8_t>(byte));
  return KeyEventMeaning::kKeys;
}
