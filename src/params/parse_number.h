// The number syntax of start positions, counts and XOR bytes: an optional
// sign, then decimal digits or "$" and hexadecimal digits, within 32 bits.
#pragma once

#include <cstdint>
#include <string_view>

// Whether the whole text (after leading blanks) is a number; `value` is the
// number, or 0 when the text is not one.
bool ParseNumber(std::string_view text, int32_t* value);
