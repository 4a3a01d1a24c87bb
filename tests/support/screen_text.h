// Reading the program's final screen: the text lines it leaves on standard
// output without a terminal, or a tmux capture with its colour codes.
#pragma once

#include <string>

// Row `row` (1-based) of a screen given as text lines; empty past the end.
std::string ScreenRow(const std::string& screen, int row);

// A text as the program centres it on an 80-column row: the blanks before
// it and the text itself, counted in characters, not UTF-8 bytes.
std::string Centered(const std::string& text);

// How a cell of a capture taken with colour codes shows, as tmux writes
// them (attributes carry over from one line to the next).
struct CellStyle {
  int foreground = 39;  // the SGR code: 30-37, 90-97, or 39 for the default
  bool blinking = false;
  bool bold = false;
};

// The style at a 1-based column and row; a foreground of -1 when the cell
// is not on the capture.
CellStyle StyleAt(const std::string& capture, int column, int row);
int ForegroundAt(const std::string& capture, int column, int row);
