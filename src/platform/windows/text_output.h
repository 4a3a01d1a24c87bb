// Text for a person on a standard handle: to a console through its
// wide-character call, right in any code page, and to a file or a pipe as
// UTF-8, the same bytes as on other systems.
#pragma once

#include <windows.h>

#include <string_view>

bool IsConsole(HANDLE handle);

// False when the text could not be written whole.
bool WriteText(HANDLE handle, std::string_view utf8);
