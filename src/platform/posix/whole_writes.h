// Writes that go out whole, or fail with the system's error: the console's
// bytes to the terminal, its lines on standard error, the final screen.
#pragma once

#include <string_view>

// Writes every byte; false with the system's error when that fails.
bool WriteFully(int fd, std::string_view bytes, int* error);

// A line on standard error, ended here. Whoever cannot be told is no reason
// to stop the program: a failed write is passed over.
void WriteStandardErrorLine(std::string_view text);
