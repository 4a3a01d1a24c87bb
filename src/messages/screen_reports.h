// The title line, centred lines, and the two reports that end the program.
#pragma once

#include <string_view>

#include "messages/catalogue.h"

// Colours of the reports.
inline constexpr int kNormalColor = 7;
inline constexpr int kTitleColor = 10;
inline constexpr int kErrorColor = 14;
inline constexpr int kReportColor = 15;

// The text centred on the cursor's row, then a line end.
void WriteCentered(std::string_view text);
// A cleared screen with the title on row 2; the cursor left at column 1 of
// row 5 in the normal colour.
void ShowTitle();
// "Abortado por el usuario.", exit code 1; standard error is told what the
// file written holds.
[[noreturn]] void AbortByUser();
// The error report for error 1 to 7, whose number is the exit code.
[[noreturn]] void FailWith(Error error);
// The same for error 2 to 7, with one line on standard error besides: the
// file concerned and why ("zuplan: NAME: reason").
[[noreturn]] void FailWith(Error error, std::string_view name, std::string_view reason);
// The same with a line in the program's own words ("zuplan: note").
[[noreturn]] void FailWithNote(Error error, std::string_view note);
