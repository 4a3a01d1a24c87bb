// A Windows program for the terminal tests: puts key events into the input
// of the console it runs on, for the next program there to read, as the
// console gives them for keys typed. Each argument is text typed key by
// key, or "alt+NNNN": Alt held while the keypad's digits NNNN are typed,
// the character (of code page 1252, as Alt and a leading 0 give it) coming
// with the release of Alt. Ends with 1 where it has no console.
#include <windows.h>

#include <string>
#include <vector>

namespace {

INPUT_RECORD Key(bool down, WORD virtualKey, WORD scanCode, wchar_t character, DWORD state) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.wVirtualKeyCode = virtualKey;
  record.Event.KeyEvent.wVirtualScanCode = scanCode;
  record.Event.KeyEvent.uChar.UnicodeChar = character;
  record.Event.KeyEvent.dwControlKeyState = state;
  return record;
}

// The keypad's digits with Num Lock, by their scan codes.
constexpr WORD kKeypadScanCodes[] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73};
constexpr WORD kAltScanCode = 56;

void TypeWithAltAndKeypad(const std::string& digits, std::vector<INPUT_RECORD>& records) {
  const DWORD held = LEFT_ALT_PRESSED | NUMLOCK_ON;
  records.push_back(Key(true, VK_MENU, kAltScanCode, 0, held));
  for (char digit : digits) {
    const int value = digit - '0';
    const WORD key = static_cast<WORD>(VK_NUMPAD0 + value);
    records.push_back(Key(true, key, kKeypadScanCodes[value], 0, held));
    records.push_back(Key(false, key, kKeypadScanCodes[value], 0, held));
  }
  const char byte = static_cast<char>(std::stoi(digits) & 0xFF);
  wchar_t character = 0;
  MultiByteToWideChar(1252, 0, &byte, 1, &character, 1);
  records.push_back(Key(false, VK_MENU, kAltScanCode, character, NUMLOCK_ON));
}

void TypeText(const std::string& text, std::vector<INPUT_RECORD>& records) {
  for (char c : text) {
    const SHORT key = VkKeyScanW(static_cast<wchar_t>(c));
    const WORD virtualKey = static_cast<WORD>(key & 0xFF);
    const WORD scanCode = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    const DWORD state = (key & 0x100) ? SHIFT_PRESSED : 0;
    records.push_back(Key(true, virtualKey, scanCode, static_cast<wchar_t>(c), state));
    records.push_back(Key(false, virtualKey, scanCode, static_cast<wchar_t>(c), state));
  }
}

}  // namespace

int main(int argc, char** argv) {
  HANDLE input =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD mode = 0;
  if (input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode)) return 1;
  std::vector<INPUT_RECORD> records;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.rfind("alt+", 0) == 0) TypeWithAltAndKeypad(argument.substr(4), records);
    else TypeText(argument, records);
  }
  DWORD written = 0;
  if (!WriteConsoleInputW(input, records.data(), static_cast<DWORD>(records.size()), &written) ||
      written != records.size()) {
    return 1;
  }
  return 0;
}
