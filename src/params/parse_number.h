// The number syntax of start positions, counts and XOR bytes: an optional
// sign, then decimal digits or "$" and hexadecimal digits, within 32 bits.
#pragma once

#include <cstdint>
#include <string_view>

// Whether the whole text (after leading blanks) is a number; `value` is the
// number, or 0 when the text is not one.
bool ParseNumber(std::string_view text, int32_t* value);

// Why a text is no number: its characters are none (kMalformed), or its
// digits give more than 32 bits hold, as a signed decimal or as a
// hexadecimal pattern. kNone for a number.
enum class NumberFault { kNone, kMalformed, kOutsideDecimalRange, kMoreThan32Bits };
bool ParseNumber(std::string_view text, int32_t* value, NumberFault* fault);
