// A Windows program for the terminal tests: prints the input mode of the
// console it runs on, in hexadecimal, as the next program on that console
// finds it; ends with 1 where it has no console.
#include <windows.h>

#include <cstdio>

int main() {
  // The console's own input, wherever standard input was sent.
  HANDLE input =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD mode = 0;
  if (input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode)) return 1;
  std::printf("%lx\n", static_cast<unsigned long>(mode));
  return 0;
}
